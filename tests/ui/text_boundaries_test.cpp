#include "ui/accessibility/choice_naming.h"
#include "ui/accessibility/item_accessibility.h"
#include "ui/accessibility/shown_controls.h"
#include "ui/accessibility/text_boundaries.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

using namespace norvelle;

namespace {

// Ends the program with a failure, saying which question it was on, when a
// question goes unanswered far longer than any answer takes: a question
// that never returns (the program frozen) fails the test instead of
// hanging the suite.
class AnswerWatch {
public:
    explicit AnswerWatch(std::chrono::seconds bound) : m_bound(bound), m_thread([this] { watch(); }) {}
    ~AnswerWatch()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // The question about to be asked.
    void asking(std::string question)
    {
        std::lock_guard lock(m_mutex);
        m_question = std::move(question);
        ++m_asked;
        m_changed.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            const unsigned long long asked = m_asked;
            if (!m_changed.wait_for(lock, m_bound, [&] { return m_done || m_asked != asked; })) {
                std::fprintf(stderr, "No answer in %lld s to: %s\n", static_cast<long long>(m_bound.count()),
                             m_question.c_str());
                std::fflush(stderr);
                std::_Exit(EXIT_FAILURE);
            }
        }
    }

    const std::chrono::seconds m_bound;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_question;
    unsigned long long m_asked = 0;
    bool m_done = false;
    std::thread m_thread;
};

const char* kindName(QAccessible::TextBoundaryType kind)
{
    switch (kind) {
    case QAccessible::CharBoundary:
        return "char";
    case QAccessible::WordBoundary:
        return "word";
    case QAccessible::SentenceBoundary:
        return "sentence";
    case QAccessible::ParagraphBoundary:
        return "paragraph";
    case QAccessible::LineBoundary:
        return "line";
    case QAccessible::NoBoundary:
        return "none";
    }
    return "?";
}

const char* sideName(RunSide side)
{
    return side == RunSide::Before ? "before" : side == RunSide::At ? "at" : "after";
}

const QAccessible::TextBoundaryType kKinds[] = {QAccessible::CharBoundary,      QAccessible::WordBoundary,
                                                QAccessible::SentenceBoundary,  QAccessible::ParagraphBoundary,
                                                QAccessible::LineBoundary,      QAccessible::NoBoundary};
const RunSide kSides[] = {RunSide::Before, RunSide::At, RunSide::After};

// Texts a till's fields hold, and the ones that tripped the toolkit: none,
// only spaces, only a password's marks, Arabic words, digits, both.
const QString kTexts[] = {QString(),
                          u"   "_qs,
                          u"•••"_qs,
                          u"محمد أحمد علي"_qs,
                          u"0912345678"_qs,
                          u"شاي 12 كوب. قهوة"_qs,
                          u" 12  "_qs};

// The offsets a reader asks at: the caret (-2), the end (-1), a place
// before the text that means nothing, the start, the middle, the end, one
// past it and far past it.
QList<int> offsetsFor(int count)
{
    return {-2, -1, -3, 0, count / 2, count, count + 1, count + 1000};
}

} // namespace

// The runs a reader is given around an offset: the toolkit's words (the
// spaces between two words a run of their own), its characters and lines,
// the caret and the end, and nothing where there is no run.
TEST(TextBoundaries, RunsAroundAnOffset)
{
    using K = QAccessible::TextBoundaryType;
    const QString digits = u"0912345678"_qs;
    const QString words = u"محمد أحمد"_qs;
    const QString lines = u"سطر\nثان"_qs;
    const QString sentences = u"Stop. Sit down."_qs;
    const struct {
        QString text;
        int caret, offset;
        K kind;
        RunSide side;
        TextRun run;
    } cases[] = {
        // A number is one word, wherever the caret is in it; at its end the
        // run is empty, there, and the word is the one before.
        {digits, 0, 0, K::WordBoundary, RunSide::At, {digits, 0, 10}},
        {digits, 0, 5, K::WordBoundary, RunSide::At, {digits, 0, 10}},
        {digits, 0, 10, K::WordBoundary, RunSide::At, {QString(), 10, 10}},
        {digits, 0, -1, K::WordBoundary, RunSide::At, {QString(), 10, 10}},
        {digits, 10, -2, K::WordBoundary, RunSide::At, {QString(), 10, 10}},
        {digits, 0, -2, K::WordBoundary, RunSide::At, {digits, 0, 10}},
        {digits, 0, 10, K::WordBoundary, RunSide::Before, {digits, 0, 10}},
        {digits, 0, 0, K::WordBoundary, RunSide::After, {}},
        {digits, 0, 0, K::WordBoundary, RunSide::Before, {}},
        {digits, 0, 11, K::WordBoundary, RunSide::At, {}},
        {digits, 0, -3, K::WordBoundary, RunSide::At, {}},
        // Text without a word is one run: spaces, a password's marks.
        {u"   "_qs, 0, 0, K::WordBoundary, RunSide::At, {u"   "_qs, 0, 3}},
        {u"•••"_qs, 0, 0, K::WordBoundary, RunSide::At, {u"•••"_qs, 0, 3}},
        {u"•••"_qs, 0, 3, K::WordBoundary, RunSide::At, {u"•••"_qs, 0, 3}},
        {u"•••"_qs, 0, 3, K::WordBoundary, RunSide::Before, {}},
        // Arabic words and the space between them.
        {words, 0, 0, K::WordBoundary, RunSide::At, {u"محمد"_qs, 0, 4}},
        {words, 0, 4, K::WordBoundary, RunSide::At, {u" "_qs, 4, 5}},
        {words, 6, -2, K::WordBoundary, RunSide::At, {u"أحمد"_qs, 5, 9}},
        {words, 0, 6, K::WordBoundary, RunSide::Before, {u" "_qs, 4, 5}},
        {words, 0, 0, K::WordBoundary, RunSide::After, {u" "_qs, 4, 5}},
        {words, 0, 4, K::WordBoundary, RunSide::After, {u"أحمد"_qs, 5, 9}},
        {words, 0, 6, K::WordBoundary, RunSide::After, {}},
        // Characters: none at the end, the last one before it.
        {digits, 0, 3, K::CharBoundary, RunSide::At, {u"2"_qs, 3, 4}},
        {digits, 0, 10, K::CharBoundary, RunSide::At, {}},
        {digits, 0, 10, K::CharBoundary, RunSide::Before, {u"8"_qs, 9, 10}},
        {digits, 0, 0, K::CharBoundary, RunSide::After, {u"9"_qs, 1, 2}},
        {digits, 0, 9, K::CharBoundary, RunSide::After, {}},
        // Sentences.
        {sentences, 0, 2, K::SentenceBoundary, RunSide::At, {u"Stop. "_qs, 0, 6}},
        {sentences, 0, 15, K::SentenceBoundary, RunSide::Before, {u"Sit down."_qs, 6, 15}},
        {sentences, 0, 2, K::SentenceBoundary, RunSide::After, {u"Sit down."_qs, 6, 15}},
        // A line holds its line feed; a one-line field is one line, the
        // caret at its end too.
        {lines, 0, 1, K::LineBoundary, RunSide::At, {u"سطر\n"_qs, 0, 4}},
        {lines, 0, 7, K::LineBoundary, RunSide::At, {u"ثان"_qs, 4, 7}},
        {lines, 0, 5, K::ParagraphBoundary, RunSide::Before, {u"سطر\n"_qs, 0, 4}},
        {lines, 0, 2, K::LineBoundary, RunSide::Before, {}},
        {lines, 0, 0, K::LineBoundary, RunSide::After, {u"ثان"_qs, 4, 7}},
        {lines, 0, 5, K::LineBoundary, RunSide::After, {}},
        {digits, 10, -2, K::LineBoundary, RunSide::At, {digits, 0, 10}},
        // The whole text.
        {digits, 0, 4, K::NoBoundary, RunSide::At, {digits, 0, 10}},
        {digits, 0, 4, K::NoBoundary, RunSide::After, {}},
        // Nothing in an empty text.
        {QString(), 0, 0, K::WordBoundary, RunSide::At, {}},
        {QString(), 0, -1, K::LineBoundary, RunSide::At, {}},
        {QString(), 0, 0, K::NoBoundary, RunSide::At, {}},
    };
    for (const auto& [text, caret, offset, kind, side, run] : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 in \"%4\" (caret %5)")
                         .arg(QLatin1String(kindName(kind)), QLatin1String(sideName(side)))
                         .arg(offset)
                         .arg(text)
                         .arg(caret)
                         .toStdString());
        const TextRun got = textRunAround(text, caret, offset, kind, side);
        EXPECT_EQ(got.text, run.text);
        EXPECT_EQ(got.start, run.start);
        EXPECT_EQ(got.end, run.end);
    }
}

// A field answers about the word at its caret where the caret is: the word
// it stands on at the start, nothing after the last word (the one before is
// the last), as a reader asks when a word is moved over.
TEST(TextBoundaries, AFieldAnswersAtItsCaret)
{
    readControlsAsShown();
    QLineEdit field(u"شاي 12"_qs);
    QAccessibleTextInterface* reading = QAccessible::queryAccessibleInterface(&field)->textInterface();
    ASSERT_NE(reading, nullptr);
    int start = -2;
    int end = -2;
    field.setCursorPosition(0);
    EXPECT_EQ(reading->textAtOffset(-2, QAccessible::WordBoundary, &start, &end), u"شاي"_qs);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 3));
    field.setCursorPosition(6);
    EXPECT_EQ(reading->textAtOffset(-2, QAccessible::WordBoundary, &start, &end), QString());
    EXPECT_EQ(std::pair(start, end), std::pair(6, 6));
    EXPECT_EQ(reading->textBeforeOffset(-2, QAccessible::WordBoundary, &start, &end), u"12"_qs);
    EXPECT_EQ(std::pair(start, end), std::pair(4, 6));
}

// Every text the program hands a screen reader answers every question
// about its characters, words, sentences, lines and paragraphs at once,
// before, at and after any offset: a field, a hidden field, one that shows
// nothing, a spin box and its own field, a drop-down, a table's editable
// cell, a text box; empty or holding spaces, a password's marks, Arabic,
// digits; the caret at the end and at the start. The answer is a run of
// the text, or none.
TEST(TextBoundaries, EveryTextAnswersAtOnce)
{
    readControlsAsShown();
    readDropDownsByPurpose();
    AnswerWatch watch(std::chrono::seconds(20));

    const struct {
        const char* name;
        std::function<QWidget*(const QString& text, bool caretAtEnd)> make;
        // The interface read; the widget's own when empty.
        std::function<QAccessibleInterface*(QWidget*)> reading;
    } kinds[] = {
        {"field",
         [](const QString& text, bool caretAtEnd) {
             auto* field = new QLineEdit(text);
             field->setCursorPosition(caretAtEnd ? int(text.size()) : 0);
             return field;
         },
         {}},
        {"password",
         [](const QString& text, bool caretAtEnd) {
             auto* field = new QLineEdit(text);
             field->setEchoMode(QLineEdit::Password);
             field->setCursorPosition(caretAtEnd ? int(text.size()) : 0);
             return field;
         },
         {}},
        {"no echo",
         [](const QString& text, bool) {
             auto* field = new QLineEdit(text);
             field->setEchoMode(QLineEdit::NoEcho);
             return field;
         },
         {}},
        // A spin box shows its special text at its minimum ("0" for none);
        // the caret's moves come from its own field.
        {"spin box",
         [](const QString& text, bool) {
             auto* box = new QSpinBox;
             box->setSpecialValueText(text);
             return box;
         },
         {}},
        {"spin box's field",
         [](const QString& text, bool) {
             auto* box = new QSpinBox;
             box->setSpecialValueText(text);
             return box;
         },
         [](QWidget* box) { return QAccessible::queryAccessibleInterface(box->findChild<QLineEdit*>()); }},
        {"drop-down",
         [](const QString& text, bool) {
             auto* box = new QComboBox;
             box->addItems({text, u"أخرى"_qs});
             return box;
         },
         {}},
        {"table cell",
         [](const QString& text, bool) {
             auto* model = new QStandardItemModel(1, 1);
             model->setItem(0, 0, new QStandardItem(text));
             auto* view = new QTableView;
             model->setParent(view);
             view->setModel(model);
             exposeItems(view, ItemAccessibility{.settable = true});
             return view;
         },
         [](QWidget* view) {
             QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
             return table && table->tableInterface() ? table->tableInterface()->cellAt(0, 0) : nullptr;
         }},
        {"text box",
         [](const QString& text, bool caretAtEnd) {
             auto* box = new QTextEdit;
             box->setPlainText(text);
             if (caretAtEnd)
                 box->moveCursor(QTextCursor::End);
             return box;
         },
         {}},
        {"plain text box",
         [](const QString& text, bool caretAtEnd) {
             auto* box = new QPlainTextEdit(text);
             if (caretAtEnd)
                 box->moveCursor(QTextCursor::End);
             return box;
         },
         {}},
    };

    for (const auto& kind : kinds) {
        for (const QString& text : kTexts) {
            for (const bool caretAtEnd : {true, false}) {
                const std::unique_ptr<QWidget> widget(kind.make(text, caretAtEnd));
                QAccessibleInterface* reading =
                    kind.reading ? kind.reading(widget.get()) : QAccessible::queryAccessibleInterface(widget.get());
                ASSERT_NE(reading, nullptr) << kind.name;
                QAccessibleTextInterface* readText = reading->textInterface();
                if (!readText) {
                    ADD_FAILURE() << kind.name << " reads no text";
                    continue;
                }
                const int count = readText->characterCount();
                for (const QAccessible::TextBoundaryType boundary : kKinds) {
                    for (const RunSide side : kSides) {
                        for (const int offset : offsetsFor(count)) {
                            const std::string question =
                                QStringLiteral("%1 holding \"%2\" (caret at its %3): %4 %5 %6")
                                    .arg(QLatin1String(kind.name), text,
                                         caretAtEnd ? QStringLiteral("end") : QStringLiteral("start"),
                                         QLatin1String(kindName(boundary)), QLatin1String(sideName(side)))
                                    .arg(offset)
                                    .toStdString();
                            SCOPED_TRACE(question);
                            watch.asking(question);
                            int start = -2;
                            int end = -2;
                            const QString said =
                                side == RunSide::Before ? readText->textBeforeOffset(offset, boundary, &start, &end)
                                : side == RunSide::At   ? readText->textAtOffset(offset, boundary, &start, &end)
                                                        : readText->textAfterOffset(offset, boundary, &start, &end);
                            // A run of the text, or none.
                            if (start == -1 || end == -1) {
                                EXPECT_TRUE(said.isEmpty()) << said.toStdString();
                            } else {
                                EXPECT_LE(0, start);
                                EXPECT_LE(start, end);
                                EXPECT_LE(end, count);
                                EXPECT_EQ(said, readText->text(start, end));
                            }
                        }
                    }
                }
            }
        }
    }
}
