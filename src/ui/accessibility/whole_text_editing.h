#pragma once

#include <QAccessibleEditableTextInterface>
#include <QString>

#include <algorithm>

namespace norvelle {

// A reader's edits of a field's text, each made as the whole text the field
// would hold after it: the field then takes that text as typing would, or
// refuses it (a validator, a field that cannot be written). Offsets past
// the text's ends are held to them.
class WholeTextEditing : public QAccessibleEditableTextInterface {
public:
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        QString whole = wholeText();
        const int start = std::clamp(startOffset, 0, int(whole.size()));
        const int end = std::clamp(endOffset, start, int(whole.size()));
        takeWholeText(whole.replace(start, end - start, text));
    }

protected:
    virtual QString wholeText() const = 0;
    virtual void takeWholeText(const QString& text) = 0;
};

} // namespace norvelle
