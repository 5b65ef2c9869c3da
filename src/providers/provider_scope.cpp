#include "providers/provider_scope.h"

#include <algorithm>

namespace norvelle {

CellBase::CellBase(ProviderScope& scope, QString name) : m_scope(scope), m_name(std::move(name)) {}

void CellBase::trackRead()
{
    if (m_scope.m_computing.empty())
        return;
    CellBase* reader = m_scope.m_computing.back();
    if (reader == this)
        return;
    if (std::find(m_dependents.begin(), m_dependents.end(), reader) == m_dependents.end())
        m_dependents.push_back(reader);
    if (std::find(reader->m_dependencies.begin(), reader->m_dependencies.end(), this) == reader->m_dependencies.end())
        reader->m_dependencies.push_back(this);
}

void CellBase::forgetDependencies()
{
    for (CellBase* dependency : m_dependencies)
        std::erase(dependency->m_dependents, this);
    m_dependencies.clear();
}

void CellBase::invalidate()
{
    if (!m_hasValue)
        return;
    if (m_policy == Policy::Eager) {
        if (recompute())
            valueChanged();
        return;
    }
    // Services built on this value are released first, then this value's own
    // release runs; cheap derived values are computed again afterwards, so
    // they see the new state rather than the old instance.
    const std::vector<CellBase*> dependents = m_dependents;
    std::vector<CellBase*> eager;
    for (CellBase* dependent : dependents) {
        if (dependent->m_policy == Policy::Eager)
            eager.push_back(dependent);
        else
            dependent->invalidate();
    }
    forgetDependencies();
    dropValue();
    Q_EMIT m_scope.cellChanged(this);
    for (CellBase* dependent : eager)
        dependent->invalidate();
}

void CellBase::valueChanged()
{
    Q_EMIT m_scope.cellChanged(this);
    const std::vector<CellBase*> dependents = m_dependents;
    for (CellBase* dependent : dependents)
        dependent->invalidate();
}

ProviderScope::~ProviderScope() = default;

void ProviderScope::releaseAll(CellBase* last)
{
    // Values were made after the values they read, so the reverse order of
    // creation releases dependents first.
    while (!m_created.empty()) {
        CellBase* cell = m_created.back();
        if (cell == last && m_created.size() > 1) {
            m_created.pop_back();
            m_created.insert(m_created.begin(), cell);
            continue;
        }
        cell->forgetDependencies();
        cell->dropValue(); // removes itself from m_created
    }
}

} // namespace norvelle
