/*
 * Reads a backup file's JSON text as a stream of parser events and hands each row to a
 * BackupRowSink, keeping only the file's structure and one row's cells in memory. StreamReader
 * tracks a stack of contexts (top, tables, table, row) and an expectation for the next value,
 * which tells header members, table arrays, row objects and cells apart; header members and array
 * or object cells are built whole as JSON, scalar cells go into reused BackupCell slots. When the
 * reading is checked, the tables object is written out again as canonical text, handed in chunks
 * to a SHA-256 thread, and the hex digest is taken when "tables" closes. The shape flags record
 * what was found, and sink calls stop for good once the tables turn out not to be rows or a name
 * repeats. BackupCell::set and take convert between JSON values and cells.
 */
#include "services/backup/tenant_backup_reader.h"

#include "services/backup/tenant_backup_scan.h"
#include "util/canonical_json.h"

#include "util/sha256.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace norvelle {

namespace {

using Json = nlohmann::ordered_json;

// SHA-256 on a thread of its own, overlapping the encoding.
class BackgroundSha256 {
public:
    BackgroundSha256() : m_thread([this] { run(); }) {}
    // Joins the hashing thread so it never outlives the mutex or the hash; after result() the
    // thread is no longer joinable and this does nothing.
    ~BackgroundSha256() { finish(); }

    void add(std::string&& chunk)
    {
        std::unique_lock lock(m_mutex);
        // Holds the producer once 16 chunks wait, which bounds the memory to about 16 chunks; the
        // hashing thread's notify after each pop wakes it.
        m_changed.wait(lock, [this] { return m_chunks.size() < kChunksHeld; });
        m_chunks.push_back(std::move(chunk));
        // One condition variable serves both directions, so every change wakes all waiters and
        // each rechecks its own condition.
        m_changed.notify_all();
    }
    QByteArray result()
    {
        // Joining first guarantees every queued chunk is hashed before the digest is read.
        finish();
        return m_hash.result();
    }

private:
    static constexpr size_t kChunksHeld = 16;

    void finish()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
            m_changed.notify_all();
        }
        m_thread.join();
    }
    void run()
    {
        for (;;) {
            std::string chunk;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_done || !m_chunks.empty(); });
                // After m_done the loop still drains the queue and returns only once it is empty,
                // so no chunk added before finish() is lost.
                if (m_chunks.empty())
                    return;
                chunk = std::move(m_chunks.front());
                m_chunks.pop_front();
                m_changed.notify_all();
            }
            // Hashing happens outside the lock, so add() can queue the next chunk meanwhile.
            m_hash.add(QByteArrayView(chunk.data(), qsizetype(chunk.size())));
        }
    }

    Sha256 m_hash;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_chunks;
    bool m_done = false;
    std::thread m_thread; // last: starts once the rest is in place
};

// canonicalJson of a string, appended. Text with nothing to escape is its own
// canonical form, quoted (the reader has checked it is UTF-8 already): most
// of a file's strings go through here.
void appendCanonicalString(std::string& out, const std::string& text)
{
    // Bytes of 0x80 and above count as plain because the comparison is unsigned; "abc" is appended
    // as "abc" in quotes, while a tab or a quote sends the text through appendJsonString.
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
    });
    if (!plain) {
        appendJsonString(out, text);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

// canonicalJson of reals, remembered: a file's prices, quantities and totals
// repeat, and their shortest text takes a while to find.
class RealTexts {
public:
    void append(std::string& out, double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // A direct-mapped cache over 1021 slots: a value that lands on a taken slot replaces it.
        // Keys are the exact bits, so 0.0 and -0.0 get separate entries.
        Entry& entry = m_entries[(bits ^ (bits >> 29) ^ (bits >> 47)) % m_entries.size()];
        if (!entry.filled || entry.bits != bits) {
            std::string text;
            appendJsonReal(text, value); // throws before the entry changes
            entry.text = std::move(text);
            entry.bits = bits;
            entry.filled = true;
        }
        out += entry.text;
    }

private:
    struct Entry {
        std::uint64_t bits = 0;
        bool filled = false;
        std::string text;
    };
    std::array<Entry, 1021> m_entries;
};

// Event handler for the JSON parser's stream: keeps the file's structure as
// a small stack of where it stands, never the rows themselves.
class StreamReader {
public:
    // m_hash exists only when encoding; flush() tests m_encode before touching it.
    StreamReader(BackupRowSink& sink, bool encode) : m_sink(sink), m_encode(encode)
    {
        if (encode)
            m_hash = std::make_unique<BackgroundSha256>();
    }

    BackupFileShape shape;

    bool null()
    {
        return scalar([] { return Json(nullptr); }, [](BackupCell& c) { c.kind = BackupCell::Kind::Null; },
                      [](std::string& out) { out += "null"; });
    }
    bool boolean(bool v)
    {
        return scalar([v] { return Json(v); },
                      [v](BackupCell& c) {
                          c.kind = BackupCell::Kind::Other;
                          c.other = v;
                      },
                      [v](std::string& out) { out += v ? "true" : "false"; });
    }
    bool number_integer(std::int64_t v)
    {
        return scalar([v] { return Json(v); },
                      [v](BackupCell& c) {
                          c.kind = BackupCell::Kind::Integer;
                          c.integer = v;
                      },
                      [v](std::string& out) { out += std::to_string(v); });
    }
    bool number_unsigned(std::uint64_t v)
    {
        return scalar([v] { return Json(v); },
                      [v](BackupCell& c) {
                          c.kind = BackupCell::Kind::Unsigned;
                          c.natural = v;
                      },
                      [v](std::string& out) { out += std::to_string(v); });
    }
    bool number_float(double v, const std::string&)
    {
        return scalar([v] { return Json(v); },
                      [v](BackupCell& c) {
                          c.kind = BackupCell::Kind::Real;
                          c.real = v;
                      },
                      [this, v](std::string& out) { m_reals.append(out, v); });
    }
    bool string(std::string& v)
    {
        // Copied into the cell, not moved: both buffers then serve again.
        return scalar([&v] { return Json(std::move(v)); },
                      [&v](BackupCell& c) {
                          c.kind = BackupCell::Kind::Text;
                          c.string.assign(v);
                      },
                      [&v](std::string& out) { appendCanonicalString(out, v); });
    }

    bool start_object(std::size_t) { return start(true); }
    bool start_array(std::size_t) { return start(false); }
    bool end_object() { return end(); }
    bool end_array() { return end(); }
    bool key(std::string& name);

    void finish() { flush(); }

private:
    // What the next value is, by where it stands.
    enum class Expect { Top, Header, TablesValue, TableValue, RowElement, Cell, Skip };
    enum class Context { Top, Tables, Table, Row };

    // Once either flag flips, no further table, row or end-of-table call reaches the sink, and no
    // checksum is recorded.
    bool feeding() const { return shape.tablesAreRows && !shape.repeatedName; }

    template <typename Make, typename Fill, typename Write>
    bool scalar(Make make, Fill fill, Write write);
    bool start(bool object);
    bool end();

    // A value kept whole: a header member, or a row's column holding an array
    // or object.
    void beginBuild(Json* root, bool forCell)
    {
        m_buildRoot = root;
        m_buildForCell = forCell;
        m_building = true;
    }
    void buildValue(Json value);
    void buildOpen(bool object);
    void buildClose();
    void buildDone();

    void endRow();
    void flush()
    {
        if (m_encode && !m_text.empty()) {
            // Swapping gives m_text a fresh buffer reserved at 80 KiB for the next fill, while the
            // filled one moves to the hashing thread without a copy.
            std::string chunk;
            chunk.reserve(kChunk + kChunk / 4);
            std::swap(chunk, m_text);
            m_hash->add(std::move(chunk));
        }
        m_text.clear();
    }
    static constexpr size_t kChunk = size_t(1) << 16;

    BackupRowSink& m_sink;
    const bool m_encode;
    std::vector<Context> m_contexts;
    Expect m_expect = Expect::Top;
    int m_skip = 0; // open containers of a value being skipped

    bool m_building = false;
    bool m_buildForCell = false;
    Json* m_buildRoot = nullptr;
    std::vector<Json*> m_buildStack;
    std::string m_buildKey;

    Json* m_headerSlot = nullptr;
    std::unordered_set<std::string> m_tableNames;

    // The canonical text of "tables" not yet hashed; a row's cells point
    // into it until the row is handed over.
    std::string m_text;
    std::unique_ptr<BackgroundSha256> m_hash;
    RealTexts m_reals;
    size_t m_rowStart = 0;
    std::vector<BackupCell> m_cells;
    std::vector<std::pair<size_t, size_t>> m_cellText;
    size_t m_cellCount = 0;
};

template <typename Make, typename Fill, typename Write>
bool StreamReader::scalar(Make make, Fill fill, Write write)
{
    if (m_skip > 0)
        return true;
    if (m_building) {
        buildValue(make());
        return true;
    }
    switch (m_expect) {
    // A top-level scalar is refused: a backup must be an object, and shape.isObject stays false.
    case Expect::Top: return false; // not an object
    case Expect::Header: *m_headerSlot = make(); return true;
    // A scalar "tables" is noted as present but not as rows.
    case Expect::TablesValue:
        shape.hasTables = true;
        shape.tablesAreRows = false;
        return true;
    case Expect::TableValue:
    case Expect::RowElement: shape.tablesAreRows = false; return true;
    case Expect::Cell: {
        // Offsets rather than views are kept because m_text may reallocate as the row grows;
        // endRow turns them into views. Without encoding, begin equals the end, so the cell's text
        // is empty.
        const size_t begin = m_text.size();
        if (m_encode)
            write(m_text);
        fill(m_cells[m_cellCount]);
        m_cellText[m_cellCount] = {begin, m_text.size()};
        ++m_cellCount;
        return true;
    }
    case Expect::Skip: return true;
    }
    return true;
}

bool StreamReader::start(bool object)
{
    if (m_skip > 0) {
        ++m_skip;
        return true;
    }
    if (m_building) {
        buildOpen(object);
        return true;
    }
    switch (m_expect) {
    case Expect::Top:
        if (!object)
            return false;
        shape.isObject = true;
        m_contexts.push_back(Context::Top);
        return true;
    case Expect::Header:
        // A header member that is an array or object is built whole into its header slot.
        beginBuild(m_headerSlot, false);
        buildOpen(object);
        return true;
    case Expect::TablesValue:
        shape.hasTables = true;
        if (!object) {
            shape.tablesAreRows = false;
            // The skip counter starts at one and counts nested containers, so the whole value is
            // passed over until its matching end.
            m_skip = 1;
            return true;
        }
        m_contexts.push_back(Context::Tables);
        m_text += '{';
        return true;
    case Expect::TableValue:
        if (object) {
            shape.tablesAreRows = false;
            m_skip = 1;
            return true;
        }
        m_contexts.push_back(Context::Table);
        m_text += '[';
        shape.counts.back().second = 0;
        if (feeding())
            m_sink.beginTable(shape.counts.back().first);
        m_expect = Expect::RowElement;
        return true;
    case Expect::RowElement:
        if (!object) {
            shape.tablesAreRows = false;
            m_skip = 1;
            return true;
        }
        m_contexts.push_back(Context::Row);
        // The row count so far decides the comma: none before the first row, one before every
        // later row.
        if (shape.counts.back().second > 0)
            m_text += ',';
        m_rowStart = m_text.size();
        m_text += '{';
        m_cellCount = 0;
        return true;
    case Expect::Cell:
        // The start offset is taken here; buildDone records the end once the nested value closes.
        m_cellText[m_cellCount].first = m_text.size();
        m_cells[m_cellCount].kind = BackupCell::Kind::Other;
        beginBuild(&m_cells[m_cellCount].other, true);
        buildOpen(object);
        return true;
    case Expect::Skip: m_skip = 1; return true;
    }
    return true;
}

bool StreamReader::end()
{
    if (m_skip > 0) {
        // When the counter reaches zero the skipped value is over, and the enclosing context takes
        // the next key.
        --m_skip;
        return true;
    }
    if (m_building) {
        buildClose();
        return true;
    }
    const Context closed = m_contexts.back();
    m_contexts.pop_back();
    switch (closed) {
    case Context::Top: break;
    case Context::Tables:
        m_text += '}';
        // Flushing first and then calling result(), which joins the thread, means the digest
        // covers the entire canonical text of "tables".
        flush();
        if (feeding() && m_hash)
            shape.checksum = QString::fromLatin1(m_hash->result().toHex());
        break;
    case Context::Table:
        // The table's state reopens with the next key in the tables context, which sets TableValue
        // again.
        m_text += ']';
        if (feeding())
            m_sink.endTable();
        break;
    case Context::Row: endRow(); break;
    }
    return true;
}

void StreamReader::endRow()
{
    m_text += '}';
    ++shape.counts.back().second;
    if (feeding()) {
        // Views are made only now, when m_text no longer grows before the sink gets the row.
        for (size_t i = 0; i < m_cellCount; ++i)
            m_cells[i].text = std::string_view(m_text).substr(m_cellText[i].first,
                                                               m_cellText[i].second - m_cellText[i].first);
        m_sink.row(m_cells, m_cellCount);
    }
    m_expect = Expect::RowElement;
    // Flushing only after the sink has the row keeps its views valid; chunks therefore end on row
    // boundaries and run slightly over 64 KiB.
    if (m_text.size() > kChunk)
        flush();
}

bool StreamReader::key(std::string& name)
{
    if (m_skip > 0)
        return true;
    if (m_building) {
        m_buildKey = std::move(name);
        return true;
    }
    switch (m_contexts.back()) {
    case Context::Top:
        if (name == "tables") {
            // A second "tables" is flagged and skipped, so the counts and checksum describe the
            // first one.
            if (shape.hasTables)
                shape.repeatedName = true;
            m_expect = shape.hasTables ? Expect::Skip : Expect::TablesValue;
        } else {
            // A repeated header key reuses its slot, so the last value wins.
            m_headerSlot = &shape.header[name];
            m_expect = Expect::Header;
        }
        return true;
    case Context::Tables:
        // A duplicate table name is flagged but still gets its own entry in counts.
        if (!m_tableNames.insert(name).second)
            shape.repeatedName = true;
        if (!shape.counts.empty())
            m_text += ',';
        // Table names always go into the text; column names only when encoding, as nothing else
        // reads them.
        appendJsonString(m_text, name);
        m_text += ':';
        shape.counts.emplace_back(std::move(name), 0);
        m_expect = Expect::TableValue;
        return true;
    case Context::Table: return true; // an array has no keys
    case Context::Row:
        // Each new column is compared with the row's earlier ones, so a row of n columns costs
        // about n²/2 comparisons.
        for (size_t i = 0; i < m_cellCount; ++i)
            if (m_cells[i].column == name)
                shape.repeatedName = true;
        if (m_encode) {
            if (m_cellCount > 0)
                m_text += ',';
            appendCanonicalString(m_text, name);
            m_text += ':';
        }
        // The slots only grow and are reused row after row, so their string buffers keep their
        // capacity.
        if (m_cells.size() <= m_cellCount) {
            m_cells.resize(m_cellCount + 1);
            m_cellText.resize(m_cellCount + 1);
        }
        m_cells[m_cellCount].column = std::move(name);
        m_expect = Expect::Cell;
        return true;
    }
    return true;
}

void StreamReader::buildValue(Json value)
{
    if (m_buildStack.empty()) {
        *m_buildRoot = std::move(value);
        buildDone();
    } else if (Json* top = m_buildStack.back(); top->is_object()) {
        (*top)[m_buildKey] = std::move(value);
    } else {
        top->push_back(std::move(value));
    }
}

void StreamReader::buildOpen(bool object)
{
    Json container = object ? Json::object() : Json::array();
    Json* slot = nullptr;
    if (m_buildStack.empty()) {
        *m_buildRoot = std::move(container);
        slot = m_buildRoot;
    } else if (Json* top = m_buildStack.back(); top->is_object()) {
        // A container's pointer is pushed while it is its parent's last element and popped before
        // the parent gets another, so the parent's growth never leaves a stale pointer on the
        // stack.
        slot = &((*top)[m_buildKey] = std::move(container));
    } else {
        top->push_back(std::move(container));
        slot = &top->back();
    }
    m_buildStack.push_back(slot);
}

void StreamReader::buildClose()
{
    m_buildStack.pop_back();
    if (m_buildStack.empty())
        buildDone();
}

void StreamReader::buildDone()
{
    m_building = false;
    // Header builds end here; a cell additionally gets its canonical text and is counted.
    if (!m_buildForCell)
        return;
    if (m_encode)
        m_text += canonicalJson(m_cells[m_cellCount].other);
    m_cellText[m_cellCount].second = m_text.size();
    ++m_cellCount;
}

} // namespace

void BackupCell::set(const Json& value)
{
    // Booleans, arrays and objects all land in Other; only the scalars a SQLite row can hold get
    // kinds of their own.
    switch (value.type()) {
    case Json::value_t::null: kind = Kind::Null; return;
    case Json::value_t::number_integer:
        kind = Kind::Integer;
        integer = value.get<std::int64_t>();
        return;
    case Json::value_t::number_unsigned:
        kind = Kind::Unsigned;
        natural = value.get<std::uint64_t>();
        return;
    case Json::value_t::number_float:
        kind = Kind::Real;
        real = value.get<double>();
        return;
    case Json::value_t::string:
        kind = Kind::Text;
        string = value.get_ref<const std::string&>();
        return;
    default:
        kind = Kind::Other;
        other = value;
    }
}

Json BackupCell::take()
{
    switch (kind) {
    case Kind::Null: return Json(nullptr);
    case Kind::Integer: return Json(integer);
    case Kind::Unsigned: return Json(natural);
    case Kind::Real: return Json(real);
    // The string and the Other value are moved out, so a second take() on the same cell yields
    // moved-from values.
    case Kind::Text: return Json(std::move(string));
    case Kind::Other: break;
    }
    return std::move(other);
}

BackupFileShape readBackupStream(QByteArrayView bytes, BackupRowSink& sink, BackupReading reading)
{
    // Only a checked reading encodes text and runs the hashing thread; RowsOnly leaves cell texts
    // empty and the checksum unset.
    StreamReader reader(sink, reading == BackupReading::Checked);
    const char* begin = bytes.data();
    reader.shape.wellFormed = scanJsonEvents(begin, begin + bytes.size(), reader);
    // Hashes whatever text is still pending, even after a failed scan; the reader's destructor
    // then joins the hashing thread.
    reader.finish();
    return std::move(reader.shape);
}

} // namespace norvelle
