#pragma once

namespace norvelle::db {

// The relational layer's database object. Every table object belongs to one;
// the generated database with its table accessors derives from it.
class DatabaseBase {
public:
    DatabaseBase() = default;
    DatabaseBase(const DatabaseBase&) = delete;
    DatabaseBase& operator=(const DatabaseBase&) = delete;
    virtual ~DatabaseBase() = default;
};

} // namespace norvelle::db
