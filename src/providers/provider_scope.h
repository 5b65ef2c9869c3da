#pragma once

// The provider container: named cells that compute their value on first
// read, remember which cells they read while computing, and are rebuilt when
// one of those really changes.
//
// Two policies:
// - Eager cells hold cheap derived values (the device role, the tenant id).
//   When an input changes they compute again at once and pass the change on
//   only when the new value differs from the old one, so re-setting the same
//   signed-in user rebuilds nothing.
// - Lazy cells hold services and notifiers. When an input changes, the cells
//   that depend on them are dropped first, then the cell's own release action
//   runs at once (a LAN host stops now, not at the next read), and the value
//   is built again only when somebody next reads it.
// At the end every value is released, dependents before what they depend on.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace norvelle {

class ProviderScope;

class CellBase {
public:
    CellBase(ProviderScope& scope, QString name);
    virtual ~CellBase() = default;
    CellBase(const CellBase&) = delete;
    CellBase& operator=(const CellBase&) = delete;

    const QString& name() const { return m_name; }
    bool hasValue() const { return m_hasValue; }
    // Computes again (eager) or drops the value (lazy), as when an input changed.
    void invalidate();

protected:
    friend class ProviderScope;
    enum class Policy { Eager, Lazy };

    // Called by read(): records the dependency of the cell being computed.
    void trackRead();
    // Forgets the value and runs its release action; no propagation.
    virtual void dropValue() = 0;
    // Computes again; true when the value changed.
    virtual bool recompute() = 0;
    void valueChanged();
    void notifyDependents();
    void forgetDependencies();

    ProviderScope& m_scope;
    QString m_name;
    Policy m_policy = Policy::Lazy;
    bool m_hasValue = false;
    bool m_computing = false;
    std::vector<CellBase*> m_dependents;
    std::vector<CellBase*> m_dependencies;
};

// Every cell of one application; announces changes for the screens.
class ProviderScope : public QObject {
    Q_OBJECT
public:
    ProviderScope() = default;
    ~ProviderScope() override;

    // Releases every value, dependents before their dependencies; `last`
    // (the database) goes after everything else. The owner of the cells calls
    // it before the cells themselves are destroyed.
    void releaseAll(CellBase* last = nullptr);

Q_SIGNALS:
    // A cell got a new value, or lost its value to a rebuild.
    void cellChanged(const CellBase* cell);

private:
    friend class CellBase;
    template <typename T>
    friend class Provider;

    // A wave is one change and everything it sets off; derived values are
    // computed again once the wave's releases are done.
    void beginWave();
    void schedule(CellBase* cell);
    void endWave();

    std::vector<CellBase*> m_computing;   // the stack of cells being computed
    std::vector<CellBase*> m_created;     // cells in the order their values were made
    std::vector<CellBase*> m_pending;     // derived values to compute again
    int m_waveDepth = 0;
};

// A cell with a value of type T. T of an eager cell must compare with ==.
template <typename T>
class Provider final : public CellBase {
public:
    using Compute = std::function<T()>;
    using Release = std::function<void(T&)>;

    static Provider eager(ProviderScope& scope, QString name, Compute compute)
    {
        return Provider(scope, std::move(name), Policy::Eager, std::move(compute), {});
    }
    static Provider lazy(ProviderScope& scope, QString name, Compute compute, Release release = {})
    {
        return Provider(scope, std::move(name), Policy::Lazy, std::move(compute), std::move(release));
    }

    Provider(Provider&&) = default;

    // The value, computed on first read; records the dependency of a cell
    // that is being computed.
    const T& read()
    {
        trackRead();
        if (!m_value)
            compute();
        return *m_value;
    }

    // Replaces the value from outside (the signed-in user). Dependents hear
    // of it only when it differs.
    void set(T value)
    {
        if (m_value && *m_value == value)
            return;
        if (!m_value)
            m_scope.m_created.push_back(this);
        m_value = std::move(value);
        m_hasValue = true;
        m_scope.beginWave();
        valueChanged();
        m_scope.endWave();
    }

    // Overrides the computation (tests); the value is computed again.
    void override(Compute compute)
    {
        m_compute = std::move(compute);
        invalidate();
    }

private:
    Provider(ProviderScope& scope, QString name, Policy policy, Compute compute, Release release)
        : CellBase(scope, std::move(name)), m_compute(std::move(compute)), m_release(std::move(release))
    {
        m_policy = policy;
    }

    void compute()
    {
        if (m_computing)
            throw std::logic_error("provider cycle at " + m_name.toStdString());
        forgetDependencies();
        m_computing = true;
        m_scope.m_computing.push_back(this);
        try {
            m_value = m_compute();
        } catch (...) {
            m_scope.m_computing.pop_back();
            m_computing = false;
            throw;
        }
        m_scope.m_computing.pop_back();
        m_computing = false;
        m_hasValue = true;
        m_scope.m_created.push_back(this);
    }

    void dropValue() override
    {
        if (!m_value)
            return;
        std::optional<T> old = std::move(m_value);
        m_value.reset();
        m_hasValue = false;
        std::erase(m_scope.m_created, this);
        if (m_release)
            m_release(*old);
    }

    bool recompute() override
    {
        if (!m_value)
            return false; // never read: nothing to compare, nothing to rebuild
        if constexpr (requires(const T& a, const T& b) { a == b; }) {
            std::optional<T> old = std::move(m_value);
            m_value.reset();
            std::erase(m_scope.m_created, this);
            compute();
            return !(*old == *m_value);
        } else {
            throw std::logic_error("eager provider without ==: " + m_name.toStdString());
        }
    }

    Compute m_compute;
    Release m_release;
    std::optional<T> m_value;
};

} // namespace norvelle
