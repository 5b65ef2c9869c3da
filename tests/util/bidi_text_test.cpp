#include "util/bidi_text.h"

#include <gtest/gtest.h>

#include "support/qstring_printer.h"

using norvelle::isolateLeftToRight;

TEST(IsolateLeftToRight, WrapsTheRunAndDropsItsOwnDirectionControls)
{
    const QString lri(QChar(0x2066));
    const QString pdi(QChar(0x2069));
    const struct {
        QString run;
        QString isolated;
    } cases[] = {
        {u"POS-AB12-000012"_qs, lri + u"POS-AB12-000012"_qs + pdi},
        {u"/home/سارة/Documents/a b.json"_qs, lri + u"/home/سارة/Documents/a b.json"_qs + pdi},
        {u""_qs, u""_qs},
        // An override that would show "exe.json" as "nosj.exe", and a stray
        // closing mark that would end the isolate early.
        {u"/tmp/\u202Enosj.exe"_qs, lri + u"/tmp/nosj.exe"_qs + pdi},
        {u"a\u2069\u2067b\u202Ac\u202C"_qs, lri + u"abc"_qs + pdi},
        {u"\u200Fx"_qs, lri + u"\u200Fx"_qs + pdi}, // a plain mark stays: it moves nothing outside
    };
    for (const auto& c : cases)
        EXPECT_EQ(isolateLeftToRight(c.run), c.isolated) << c.run.toStdString();
}
