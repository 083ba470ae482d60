#pragma once

class SqlConn;

// Opens a transaction; unless commit() succeeded, the destructor rolls it back
// (ignoring a failure of the rollback itself). Never hold one across a co_await.
class SqlTxn {
public:
    enum class Kind { Deferred, Immediate };

    explicit SqlTxn(SqlConn &conn, Kind kind = Kind::Deferred);
    ~SqlTxn();
    SqlTxn(const SqlTxn &) = delete;
    SqlTxn &operator=(const SqlTxn &) = delete;

    void commit();

private:
    SqlConn &conn_;
    bool open_ = true;
};
