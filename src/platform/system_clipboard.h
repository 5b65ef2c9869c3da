/*
 * Clipboard implementation that writes text to the toolkit's system clipboard.
 */
#pragma once

#include "platform/clipboard.h"

namespace norvelle {

class SystemClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
};

} // namespace norvelle
