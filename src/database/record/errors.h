#pragma once

#include <QException>
#include <QString>

namespace norvelle::db {

// Base of every error the database layer raises. It derives from QException so
// that it survives the hop from the database worker to the awaiting caller.
class DatabaseError : public QException {
public:
    explicit DatabaseError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }
    void raise() const override { throw *this; }
    DatabaseError* clone() const override { return new DatabaseError(*this); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A companion refused before any SQL ran.
class InvalidDataError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
    void raise() const override { throw *this; }
    InvalidDataError* clone() const override { return new InvalidDataError(*this); }
};

// A stored value that cannot become the column's value type.
class ReadError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
    void raise() const override { throw *this; }
    ReadError* clone() const override { return new ReadError(*this); }
};

// The engine refused a statement; code is SQLite's extended result code.
class SqlError : public DatabaseError {
public:
    SqlError(QString message, int code) : DatabaseError(std::move(message)), m_code(code) {}
    int code() const { return m_code; }
    void raise() const override { throw *this; }
    SqlError* clone() const override { return new SqlError(*this); }

private:
    int m_code;
};

// Another program held the file's lock past the wait: nothing was written,
// and the same action can simply be tried again. The message is for the
// user; the engine's own text stays in detail() for the log.
class DatabaseBusyError : public SqlError {
public:
    DatabaseBusyError(QString detail, int code);
    const QString& detail() const { return m_detail; }
    void raise() const override { throw *this; }
    DatabaseBusyError* clone() const override { return new DatabaseBusyError(*this); }

    static const QString kMessage;

private:
    QString m_detail;
};

} // namespace norvelle::db
