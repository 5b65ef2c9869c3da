#pragma once

#include "platform/clipboard.h"

#include <QStringList>

namespace norvelle {

// A clipboard that keeps every text put on it, for tests.
class FakeClipboard final : public Clipboard {
public:
    void setText(const QString& text) override { texts << text; }

    QStringList texts;
};

} // namespace norvelle
