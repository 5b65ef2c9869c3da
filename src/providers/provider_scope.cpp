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
    m_scope.beginWave();
    if (m_hasValue) {
        if (m_policy == Policy::Eager) {
            if (recompute())
                valueChanged();
        } else {
            // Services built on this value are released first, then this
            // value's own release runs.
            notifyDependents();
            forgetDependencies();
            dropValue();
            Q_EMIT m_scope.cellChanged(this);
        }
    }
    m_scope.endWave();
}

void CellBase::valueChanged()
{
    Q_EMIT m_scope.cellChanged(this);
    notifyDependents();
}

void CellBase::notifyDependents()
{
    // Lazy dependents go at once; cheap derived values are computed again at
    // the end of the wave, when every stale service is gone, so that they
    // never read an instance that is about to be released.
    const std::vector<CellBase*> dependents = m_dependents;
    for (CellBase* dependent : dependents) {
        if (dependent->m_policy == Policy::Eager)
            m_scope.schedule(dependent);
        else
            dependent->invalidate();
    }
}

void ProviderScope::beginWave()
{
    ++m_waveDepth;
}

void ProviderScope::schedule(CellBase* cell)
{
    if (std::find(m_pending.begin(), m_pending.end(), cell) == m_pending.end())
        m_pending.push_back(cell);
}

void ProviderScope::endWave()
{
    if (--m_waveDepth > 0)
        return;
    while (!m_pending.empty()) {
        CellBase* cell = m_pending.front();
        m_pending.erase(m_pending.begin());
        cell->invalidate();
    }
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
