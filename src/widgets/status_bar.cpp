#include "widgets/status_bar.h"

#include "ui/app_context.h"

#include <QHBoxLayout>

namespace norvelle {

struct StatusBar::Parts {};

StatusBar::StatusBar(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context), m_parts(new Parts)
{
    setFixedHeight(60);
    new QHBoxLayout(this);
}

StatusBar::~StatusBar()
{
    delete m_parts;
}

} // namespace norvelle
