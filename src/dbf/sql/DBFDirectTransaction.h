#pragma once
// The transaction of a direct-mode DBF connection: it acts on the undo data
// of every registered table. Committing is where buffered records reach disk.
namespace velmora {

class TVirtualConnection;

class TDBFDirectTransaction {
public:
    explicit TDBFDirectTransaction(TVirtualConnection& connection) : FConnection(connection) {}
    void StartTransaction();
    void Commit();
    void Rollback();

private:
    TVirtualConnection& FConnection;
};

} // namespace velmora
