/*
 * Records a live table's state and error and signals each change, maps a text tone to a theme
 * colour, and builds a column's bold or fixed-width font.
 */
#include "ui/live_table_model.h"

#include "ui/app_colors.h"

#include <QColor>
#include <QFontDatabase>

namespace norvelle {

void LiveTableModelBase::setState(State state, const QString& error)
{
    m_state = state;
    m_error = error;
    // Emitted on every call, even when state and error are unchanged.
    Q_EMIT stateChanged();
}

QVariant LiveTableModelBase::toneColour(TextTone tone)
{
    switch (tone) {
    case TextTone::Normal:
        return {}; // the view's own text colour
    case TextTone::Muted:
        return QColor::fromRgba(AppColors::mutedText);
    case TextTone::Success:
        return QColor::fromRgba(AppColors::success);
    case TextTone::Error:
        return QColor::fromRgba(AppColors::error);
    case TextTone::Info:
        return QColor::fromRgba(AppColors::secondary);
    case TextTone::Warning:
        return QColor::fromRgba(AppColors::warning);
    }
    // Reached only for a value outside the named tones; it gives no colour, as Normal does.
    return {};
}

QFont LiveTableModelBase::columnFont(bool bold, bool monospace)
{
    QFont font;
    if (monospace) {
        // Only the families of the system's fixed font are taken, so size and the rest stay the
        // default font's.
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setFamilies(fixed.families());
        font.setStyleHint(QFont::Monospace);
    }
    font.setBold(bold);
    return font;
}

} // namespace norvelle
