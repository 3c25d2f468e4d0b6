#pragma once
#include "app/DBToDB.h"

namespace velmora {

// This product: an Access source and a DBF destination.
class TVelmora : public TDBToDB {
public:
    // Creates the application object on first call and returns it.
    static TVelmora* Instance();
    void InitSourceDBType() override { FSourceDBType = "Access"; }
    void InitDestDBType() override { FDestDBType = "Dbf"; }
};

// Program entry after the classes are registered: create the application
// object, run it, return the exit status.
int RunVelmora(int argc, char** argv);

} // namespace velmora
