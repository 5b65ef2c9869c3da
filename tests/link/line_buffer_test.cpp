#include "link/line_buffer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

using norvelle::link::LineBuffer;

namespace {

// Feeds the reads in order and gathers every line they give.
QStringList linesOf(const std::vector<QByteArray>& reads, qsizetype limit = 1024)
{
    LineBuffer buffer(limit);
    QStringList lines;
    for (const QByteArray& read : reads) {
        const LineBuffer::Lines out = buffer.append(read);
        EXPECT_FALSE(out.tooLong);
        for (const QString& line : out.lines)
            lines << line;
    }
    return lines;
}

} // namespace

TEST(LineBuffer, YieldsWholeLinesWhateverTheReadsCut)
{
    const QByteArray arabic = QStringLiteral("طاولة").toUtf8();
    const struct {
        const char* name;
        std::vector<QByteArray> reads;
        QStringList lines;
    } cases[] = {
        {"one line over three reads", {"{\"type\":", "\"hel", "lo\"}\n"}, {"{\"type\":\"hello\"}"}},
        {"two lines in one read", {"{\"a\":1}\n{\"b\":2}\n"}, {"{\"a\":1}", "{\"b\":2}"}},
        {"the end of one line and the start of the next", {"{\"a\"", ":1}\n{\"b\"", ":2}\n"}, {"{\"a\":1}", "{\"b\":2}"}},
        {"no line feed yet", {"{\"a\":1}"}, {}},
        {"CRLF and blanks around", {"  {\"a\":1} \r\n"}, {"{\"a\":1}"}},
        {"blank lines skipped", {"\n   \n\r\n\t\n{\"a\":1}\n"}, {"{\"a\":1}"}},
        {"a character split between reads", {arabic.left(3), arabic.mid(3) + "\n"}, {QStringLiteral("طاولة")}},
        {"malformed bytes become U+FFFD", {"a\xff" "b\xc3\n"}, {QStringLiteral("a\uFFFDb\uFFFD")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(c.reads), c.lines) << c.name;
}

TEST(LineBuffer, AnUnfinishedLineCanBeTakenWhole)
{
    // A phone may send one JSON object without a line end (an HTTP body).
    LineBuffer buffer(64);
    EXPECT_TRUE(buffer.append("{\"a\":1}\n{\"b\"").lines.size() == 1);
    EXPECT_EQ(buffer.pending(), "{\"b\"");
    EXPECT_TRUE(buffer.append(":2}").lines.empty());
    EXPECT_EQ(buffer.takePending(), "{\"b\":2}");
    EXPECT_EQ(buffer.pendingBytes(), 0);
    // What comes next starts a line of its own.
    EXPECT_EQ(buffer.append("{\"c\":3}\n").lines, std::vector<QString>{"{\"c\":3}"});
}

TEST(LineBuffer, ALineOverTheLimitReportsTooLongAndStaysSo)
{
    // Exactly at the limit passes; the "\n" is not counted.
    EXPECT_EQ(linesOf({QByteArray(8, 'x') + "\n"}, 8), QStringList{QString(8, u'x')});

    // A line without "\n" that grows past the limit, read by read.
    LineBuffer growing(8);
    EXPECT_FALSE(growing.append("xxxx").tooLong);
    EXPECT_FALSE(growing.append("xxxx").tooLong);
    EXPECT_TRUE(growing.append("x").tooLong);
    EXPECT_EQ(growing.pendingBytes(), 0) << "the over-long bytes are not kept";
    // Whatever follows is dropped until the connection starts anew.
    const LineBuffer::Lines after = growing.append("{}\n");
    EXPECT_TRUE(after.tooLong);
    EXPECT_TRUE(after.lines.empty());
    growing.clear();
    EXPECT_EQ(growing.append("{}\n").lines, std::vector<QString>{"{}"});

    // A whole over-long line in one read: the lines before it still count.
    LineBuffer whole(8);
    const LineBuffer::Lines out = whole.append("ok\n" + QByteArray(9, 'y') + "\nlater\n");
    EXPECT_TRUE(out.tooLong);
    EXPECT_EQ(out.lines, std::vector<QString>{"ok"});
}
