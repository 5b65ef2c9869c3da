#include "screens/restaurant/master/rs_master_tab.h"

#include "screens/restaurant/master/rs_materials_section.h"
#include "screens/restaurant/master/rs_settings_section.h"
#include "screens/restaurant/master/rs_suppliers_section.h"
#include "screens/restaurant/master/rs_warehouses_section.h"
#include "ui/app_theme.h"
#include "ui/choice_row.h"
#include "ui/vertical_scroll.h"

#include <QVBoxLayout>

namespace norvelle {

RsMasterTab::RsMasterTab(AppContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_choice(new ChoiceRow({{QStringLiteral("المواد"), materials},
                              {QStringLiteral("الموردون"), suppliers},
                              {QStringLiteral("المخازن"), warehouses},
                              {QStringLiteral("الإعدادات"), settings}})),
      m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(ThemeSize::cardSpacing);
    m_layout->addWidget(m_choice);
    connect(m_choice, &ChoiceRow::chosen, this, &RsMasterTab::show);
    show(materials);
}

void RsMasterTab::show(const QString& section)
{
    if (m_holder) {
        // Deleted a turn later: the choice may come while the old section handles an event.
        m_layout->removeWidget(m_holder);
        m_holder->hide();
        m_holder->deleteLater();
    }
    if (section == suppliers)
        m_section = new RsSuppliersSection(m_context);
    else if (section == warehouses)
        m_section = new RsWarehousesSection(m_context);
    else if (section == settings)
        m_section = new RsSettingsSection(m_context);
    else
        m_section = new RsMaterialsSection(m_context);
    // The lists of materials and of suppliers take the room left and scroll
    // within themselves; the warehouses and the settings scroll as a whole.
    const bool scrollsItself = section != warehouses && section != settings;
    m_holder = scrollsItself ? m_section.data() : new VerticalScroll(m_section);
    m_layout->addWidget(m_holder, 1);
}

} // namespace norvelle
