// Tells the object trees that the tables of a database side changed where
// the trees cannot see it: a wizard created or filled tables, an SQL window
// ran CREATE, DROP or ALTER. The main window reads the tree of that side
// again.
//
//   TTableListEvents::Instance().Changed(AppGlobals().DestDBObjectFactory);
//   connect(&TTableListEvents::Instance(), &TTableListEvents::TablesChanged, this,
//           [this](TDBObjectFactory* side) { ... });
#pragma once
#include <QObject>

#include <string>

namespace velmora {

class TDBObjectFactory;

class TTableListEvents : public QObject {
    Q_OBJECT
public:
    static TTableListEvents& Instance();
    void Changed(TDBObjectFactory* side) {
        if (side) emit TablesChanged(side);
    }
    // Whether a statement may change the list of tables or views (its first
    // word is CREATE, DROP or ALTER).
    static bool ChangesTables(const std::string& statement);

signals:
    void TablesChanged(TDBObjectFactory* side);
};

} // namespace velmora
