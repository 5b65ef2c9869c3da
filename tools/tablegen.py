#!/usr/bin/env python3
"""Turns src/database/tables.decl into the C++ table family.

For each declared table it writes the row record, the companion, the table
class with its column objects and the static table description; the generic
behaviour (text forms, JSON, validation, mapping, DDL) lives in hand-written
templates under src/database/record and reads that description.

usage: tablegen.py <tables.decl> <out.h> <out.cpp>
"""
import re
import sys
from dataclasses import dataclass, field

TYPES = {
    # decl type: (C++ value type, ValueType enumerator)
    "text": ("QString", "Text"),
    "integer": ("qint64", "Integer"),
    "real": ("double", "Real"),
    "bool": ("bool", "Boolean"),
    "datetime": ("QDateTime", "DateTime"),
}


@dataclass
class Column:
    sql: str
    type: str
    nullable: bool
    default: str | None
    since: int
    secret: bool

    @property
    def field(self):
        head, *rest = self.sql.split("_")
        return head + "".join(p[:1].upper() + p[1:] for p in rest)

    @property
    def cpp_type(self):
        base = TYPES[self.type][0]
        return f"std::optional<{base}>" if self.nullable else base

    @property
    def required(self):
        return not self.nullable and self.default is None


@dataclass
class Table:
    sql: str
    declared: str
    row: str
    since: int
    key: str
    companion: bool
    columns: list = field(default_factory=list)
    indexes: list = field(default_factory=list)  # (name, [column sql names], unique, where sql or None)

    @property
    def table_class(self):
        return self.declared + "Table"

    @property
    def companion_class(self):
        return self.declared + "Companion"

    @property
    def accessor(self):
        return self.declared[:1].lower() + self.declared[1:]


class DeclError(Exception):
    pass


def check_default(col, text, where):
    if col.type == "text":
        if not (len(text) >= 2 and text[0] == "'" and text[-1] == "'"):
            raise DeclError(f"{where}: text default must be quoted: {text}")
        inner = text[1:-1]
        if re.search(r"(?<!')'(?!')", inner.replace("''", "")):
            raise DeclError(f"{where}: unescaped quote in {text}")
    elif col.type == "integer":
        if not re.fullmatch(r"-?\d+", text):
            raise DeclError(f"{where}: bad integer default {text}")
    elif col.type == "real":
        if not re.fullmatch(r"-?\d+\.\d+", text) or repr(float(text)) != text:
            raise DeclError(f"{where}: real default must be in shortest form with a point: {text}")
    elif col.type == "bool":
        if text not in ("0", "1"):
            raise DeclError(f"{where}: bool default must be 0 or 1")
    else:
        raise DeclError(f"{where}: {col.type} columns take no default here")


def parse(path):
    tables = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            where = f"{path}:{number}"
            line = raw.split("#", 1)[0].rstrip() if not raw.lstrip().startswith("#") else ""
            if not line.strip():
                continue
            words = line.split()
            if not raw.startswith(" "):
                if words[0] != "table" or len(words) < 6:
                    raise DeclError(f"{where}: expected a table line")
                opts = dict(w.split("=", 1) for w in words[4:] if "=" in w)
                flags = {w for w in words[4:] if "=" not in w}
                if flags - {"no-companion"}:
                    raise DeclError(f"{where}: unknown flags {flags}")
                tables.append(Table(words[1], words[2], words[3], int(opts["since"]),
                                    opts["key"], "no-companion" not in flags))
                continue
            if not tables:
                raise DeclError(f"{where}: column before any table")
            table = tables[-1]
            if words[0] == "index":
                # A condition keeps blanks: it runs from "where=" to the end of the line.
                condition = None
                if " where=" in line:
                    line, condition = line.split(" where=", 1)
                    condition = condition.strip()
                    if not condition:
                        raise DeclError(f"{where}: empty index condition")
                    words = line.split()
                unique = len(words) > 2 and words[2] == "unique"
                columns = words[3:] if unique else words[2:]
                if len(words) < 2 or not columns:
                    raise DeclError(f"{where}: expected index <name> [unique] <column>... [where=<condition>]")
                table.indexes.append((words[1], columns, unique, condition))
                continue
            sql, kind, null, *rest = words
            if kind not in TYPES or null not in ("null", "notnull"):
                raise DeclError(f"{where}: bad column line")
            default = None
            since = table.since
            secret = False
            # A text default may hold blanks: re-read it from the raw line.
            m = re.search(r"default=('(?:[^']|'')*'|\S+)", line)
            if m:
                default = m.group(1)
            rest_line = re.sub(r"default=('(?:[^']|'')*'|\S+)", "", " ".join(rest))
            for word in rest_line.split():
                if word.startswith("since="):
                    since = int(word[6:])
                elif word == "secret":
                    secret = True
                else:
                    raise DeclError(f"{where}: unknown word {word}")
            col = Column(sql, kind, null == "null", default, since, secret)
            if default is not None:
                check_default(col, default, where)
            if since < table.since:
                raise DeclError(f"{where}: column older than its table")
            if since > table.since and col.required:
                raise DeclError(f"{where}: an added column needs a default or NULL")
            table.columns.append(col)
    for t in tables:
        names = [c.sql for c in t.columns]
        if len(set(names)) != len(names):
            raise DeclError(f"{t.sql}: duplicate column")
        if t.key not in names:
            raise DeclError(f"{t.sql}: key {t.key} is no column")
        for name, columns, _, _ in t.indexes:
            for c in columns:
                if c not in names:
                    raise DeclError(f"{t.sql}: index {name} names no column {c}")
    index_names = [index[0] for t in tables for index in t.indexes]
    if len(set(index_names)) != len(index_names) or set(index_names) & {t.sql for t in tables}:
        raise DeclError("index names must be unique and differ from table names")
    return tables


def c_string(text):
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ord(ch) < 0x20:
            out.append(f"\\x{ord(ch):02x}")
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def emit_header(tables):
    h = []
    w = h.append
    w("// Generated by tools/tablegen.py from src/database/tables.decl. Do not edit.")
    w("#pragma once")
    w("")
    w('#include "database/database_base.h"')
    w('#include "database/record/lazy_table.h"')
    w('#include "database/record/table_base.h"')
    w('#include "database/record/value.h"')
    w("")
    w("#include <QDateTime>")
    w("#include <QString>")
    w("#include <nlohmann/json_fwd.hpp>")
    w("#include <memory>")
    w("#include <optional>")
    w("#include <tuple>")
    w("#include <vector>")
    w("")
    w("namespace norvelle {")
    w("")
    for t in tables:
        w(f"class {t.table_class};")
    w("")
    for t in tables:
        cols = t.columns
        # Declared class: the table's static description.
        w(f"// {t.sql}")
        w(f"struct {t.declared} {{")
        w("    static const db::TableInfo& tableInfo();")
        w("};")
        w("")
        # Row record.
        w(f"struct {t.row} {{")
        for c in cols:
            init = "{}" if c.cpp_type in ("qint64", "double", "bool") else ""
            w(f"    {c.cpp_type} {c.field}{init};")
        w("")
        w(f"    using Table = {t.table_class};")
        w(f"    static const db::TableInfo& tableInfo() {{ return {t.declared}::tableInfo(); }}")
        fields = ", ".join(c.field for c in cols)
        w("    // Tuples of references to the fields, for the shared behaviour; they")
        w("    // are defined in the generated source, the only place that uses them.")
        w("    auto fields() const;")
        w("    auto fields();")
        w(f"    bool operator==(const {t.row}&) const = default;")
        w("    QString toString() const;")
        w("    nlohmann::ordered_json toJson() const;")
        w("};")
        w(f"size_t qHash(const {t.row}& row, size_t seed = 0);")
        w("")
        # Companion.
        if t.companion:
            w(f"struct {t.companion_class} {{")
            for c in cols:
                w(f"    db::Value<{c.cpp_type}> {c.field};")
            w("    db::Value<qint64> rowid;")
            w("")
            required = [c for c in cols if c.required]
            params = ", ".join(f"{c.cpp_type} {c.field}" for c in required)
            w("    // The NOT NULL columns without a default are the parameters; every")
            w("    // other column stays absent until the caller sets it.")
            w(f"    static {t.companion_class} insert({params})")
            w("    {")
            w(f"        {t.companion_class} c;")
            for c in required:
                w(f"        c.{c.field} = std::move({c.field});")
            w("        return c;")
            w("    }")
            w(f"    static const db::TableInfo& tableInfo() {{ return {t.declared}::tableInfo(); }}")
            w("    auto values() const;")
            w("    auto values();")
            w("    // Every column present, with the row's values.")
            w(f"    static {t.companion_class} of(const {t.row}& row);")
            w(f"    bool operator==(const {t.companion_class}&) const = default;")
            w("    db::ColumnValues toColumns() const;")
            w("    QString toString() const;")
            w("};")
            w("")
        # Table class.
        w(f"class {t.table_class} final : public {t.declared}, public db::TableBase {{")
        w("public:")
        w(f"    using Row = {t.row};")
        w("    using db::TableBase::tableInfo;")
        if t.companion:
            w(f"    using Companion = {t.companion_class};")
        w("")
        w(f"    explicit {t.table_class}(db::DatabaseBase* database, const QString& alias = {{}});")
        w(f"    {t.table_class}(const {t.table_class}& other);")
        w(f"    {t.table_class}& operator=(const {t.table_class}&) = delete;")
        w("")
        for i, c in enumerate(cols):
            base = TYPES[c.type][0]
            w(f"    const db::Column<{base}> {c.field};")
        w("")
        w("    std::vector<const db::ColumnBase*> columns() const override;")
        w(f"    {t.table_class} createAlias(const QString& alias) const {{ return {t.table_class}(attachedDatabase(), alias); }}")
        w("    Row map(const db::ResultRow& row, const QString& tablePrefix = {}) const;")
        w("    Row map(const db::SqliteConnection::RowView& row, const QString& tablePrefix = {}) const;")
        if t.companion:
            w("    db::VerificationResult validateIntegrity(const Companion& companion, bool isInserting) const;")
        w("};")
        w("")
    # The generated database base: one lazily built table object per table.
    w("// Holds one table object per table, built on first use (from any thread), in creation order.")
    w("class GeneratedAppDatabase : public db::DatabaseBase {")
    w("public:")
    w("    GeneratedAppDatabase(ConnectionFactory openConnection, Threading threading);")
    w("    ~GeneratedAppDatabase() override;")
    w("")
    for t in tables:
        w(f"    {t.table_class}& {t.accessor}();")
    w("")
    w("    // Every table object in creation order.")
    w("    std::vector<db::TableBase*> allSchemaEntities();")
    w("    // Every table description in creation order; needs no instance.")
    w("    static const std::vector<const db::TableInfo*>& allTables();")
    w("")
    w("private:")
    for t in tables:
        w(f"    db::LazyTable<{t.table_class}> m_{t.accessor};")
    w("};")
    w("")
    w("} // namespace norvelle")
    return "\n".join(h) + "\n"


def emit_source(tables, header_name):
    s = []
    w = s.append
    w("// Generated by tools/tablegen.py from src/database/tables.decl. Do not edit.")
    w(f'#include "{header_name}"')
    w("")
    w("// The shared behaviour is instantiated here once, not in every file that")
    w("// includes the table family.")
    w('#include "database/record/record_forms.h"')
    w("")
    w("namespace norvelle {")
    w("")
    w("namespace {")
    for t in tables:
        w(f"constexpr db::ColumnInfo k{t.declared}Columns[] = {{")
        for c in t.columns:
            default = c_string(c.default) if c.default is not None else "nullptr"
            w(f"    {{{c_string(c.sql)}, {c_string(c.field)}, db::ValueType::{TYPES[c.type][1]}, "
              f"{'true' if c.nullable else 'false'}, {default}, {c.since}, {'true' if c.secret else 'false'}}},")
        w("};")
        names = [c.sql for c in t.columns]
        for i, (name, columns, _, _) in enumerate(t.indexes):
            w(f"constexpr int k{t.declared}Index{i}[] = {{{', '.join(str(names.index(c)) for c in columns)}}};")
        if t.indexes:
            w(f"constexpr db::IndexInfo k{t.declared}Indexes[] = {{")
            for i, (name, _, unique, condition) in enumerate(t.indexes):
                condition_text = c_string(condition) if condition is not None else "nullptr"
                w(f"    {{{c_string(name)}, k{t.declared}Index{i}, {'true' if unique else 'false'}, {condition_text}}},")
            w("};")
    w("} // namespace")
    w("")
    for t in tables:
        key_index = [c.sql for c in t.columns].index(t.key)
        companion = c_string(t.companion_class) if t.companion else "nullptr"
        w(f"const db::TableInfo& {t.declared}::tableInfo()")
        w("{")
        indexes = f"k{t.declared}Indexes" if t.indexes else "{}"
        w(f"    static const db::TableInfo info{{{c_string(t.sql)}, {c_string(t.declared)}, {c_string(t.row)}, "
          f"{companion}, {t.since}, k{t.declared}Columns, {key_index}, {indexes}}};")
        w("    return info;")
        w("}")
        w("")
        w(f"{t.table_class}::{t.table_class}(db::DatabaseBase* database, const QString& alias)")
        w(f"    : db::TableBase(database, {t.declared}::tableInfo(), alias)")
        for i, c in enumerate(t.columns):
            w(f"    , {c.field}(&k{t.declared}Columns[{i}], aliasedName())")
        w("{")
        w("}")
        w("")
        w(f"{t.table_class}::{t.table_class}(const {t.table_class}& other)")
        w(f"    : {t.table_class}(other.attachedDatabase(), other.alias())")
        w("{")
        w("}")
        w("")
        fields = ", ".join(c.field for c in t.columns)
        w(f"auto {t.row}::fields() const {{ return std::tie({fields}); }}")
        w(f"auto {t.row}::fields() {{ return std::tie({fields}); }}")
        if t.companion:
            w(f"auto {t.companion_class}::values() const {{ return std::tie({fields}); }}")
            w(f"auto {t.companion_class}::values() {{ return std::tie({fields}); }}")
        w("")
        w(f"QString {t.row}::toString() const {{ return db::rowToString(*this); }}")
        w(f"nlohmann::ordered_json {t.row}::toJson() const {{ return db::rowToJson(*this); }}")
        w(f"size_t qHash(const {t.row}& row, size_t seed) {{ return db::hashFields(row.fields(), seed); }}")
        w("")
        if t.companion:
            c = t.companion_class
            w(f"{c} {c}::of(const {t.row}& row) {{ return db::companionOf<{c}>(row); }}")
            w(f"db::ColumnValues {c}::toColumns() const {{ return db::companionColumns(*this); }}")
            w(f"QString {c}::toString() const {{ return db::companionToString(*this); }}")
            w("")
            w(f"db::VerificationResult {t.table_class}::validateIntegrity(const Companion& companion, bool isInserting) const")
            w("{")
            w("    return db::validateColumns(tableInfo(), companion.toColumns(), isInserting);")
            w("}")
            w("")
        w(f"{t.row} {t.table_class}::map(const db::ResultRow& row, const QString& tablePrefix) const")
        w("{")
        w("    return db::mapRow<Row>(row, tablePrefix);")
        w("}")
        w("")
        w(f"{t.row} {t.table_class}::map(const db::SqliteConnection::RowView& row, const QString& tablePrefix) const")
        w("{")
        w("    return db::mapRow<Row>(row, tablePrefix);")
        w("}")
        w("")
        w(f"std::vector<const db::ColumnBase*> {t.table_class}::columns() const")
        w("{")
        w("    return {" + ", ".join("&" + c.field for c in t.columns) + "};")
        w("}")
        w("")
    w("GeneratedAppDatabase::GeneratedAppDatabase(ConnectionFactory openConnection, Threading threading)")
    w("    : db::DatabaseBase(std::move(openConnection), threading)")
    w("{")
    w("}")
    w("")
    w("GeneratedAppDatabase::~GeneratedAppDatabase()")
    w("{")
    w("    // Queued jobs may still read the table objects: let them finish first.")
    w("    close();")
    w("}")
    w("")
    for t in tables:
        w(f"{t.table_class}& GeneratedAppDatabase::{t.accessor}()")
        w("{")
        w(f"    return m_{t.accessor}.get(this);")
        w("}")
        w("")
    w("std::vector<db::TableBase*> GeneratedAppDatabase::allSchemaEntities()")
    w("{")
    w("    return {" + ", ".join(f"&{t.accessor}()" for t in tables) + "};")
    w("}")
    w("")
    w("const std::vector<const db::TableInfo*>& GeneratedAppDatabase::allTables()")
    w("{")
    w("    static const std::vector<const db::TableInfo*> tables{")
    for t in tables:
        w(f"        &{t.declared}::tableInfo(),")
    w("    };")
    w("    return tables;")
    w("}")
    w("")
    w("} // namespace norvelle")
    return "\n".join(s) + "\n"


def write(path, text):
    # An unchanged file keeps its time stamp, so a change that only touches
    # the source (an index, say) does not rebuild everything that includes
    # the header.
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        tables = parse(argv[1])
    except DeclError as e:
        print(f"tablegen: {e}", file=sys.stderr)
        return 1
    header_name = "database/" + argv[2].replace("\\", "/").rsplit("/", 1)[-1]
    write(argv[2], emit_header(tables))
    write(argv[3], emit_source(tables, header_name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
