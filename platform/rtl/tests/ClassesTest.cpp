// TComponent: ownership, deferred frees under dispatch guards, free notifications, class identity and registry.
#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ClassesTestUnit {

namespace {

// Logs its own name on the way out, so a test can read the order of destruction from the list. The
// list belongs to the test and has to outlive the component, because the destructor still writes
// through m_log.
class TTrace : public TComponent {
public:
    TTrace(TComponent *AOwner, QStringList *log) : TComponent(AOwner), m_log(log) {}
    ~TTrace() override { *m_log << "delete " + Name(); }
    void BeforeDestruction() override
    {
        *m_log << "before " + Name();
        // The throw comes after the log entry, so a failing component still leaves its "before"
        // line.
        if (failBefore) throw EComponentError("before failed");
    }
    bool failBefore = false;

private:
    QStringList *m_log;
};

TEST(Classes, FreeDuringAHandlerWaitsForTheHandlerInnerFirst)
{
    QStringList log;
    auto *owner = new TTrace(nullptr, &log);
    owner->SetName("Owner");
    auto *child = new TTrace(owner, &log);
    child->SetName("Child");
    TWeak<TTrace> wc(child), wo(owner);
    {
        TDispatchGuard g(child);   // a handler of the child runs
        child->Free();
        owner->Free();   // the owner is busy too while its child's handler runs
        EXPECT_TRUE(wc);
        EXPECT_TRUE(wo);
        EXPECT_TRUE(child->ComponentState() & csFreePending);
    }
    // Both pending frees have run by the time the guard's scope has closed, and the weak pointers
    // now read as empty.
    EXPECT_FALSE(wc);
    EXPECT_FALSE(wo);
    // The child is finished completely before the owner starts. An owner that went first would put
    // its own "before" entry at the head of the list.
    EXPECT_EQ(log, (QStringList{"before Child", "delete Child", "before Owner", "delete Owner"}));
}

TEST(Classes, FailedDeferredFreeIsReportedAndStillFrees)
{
    // Static, so the lambda reaches it without a capture; cleared because a static list would keep
    // entries if the test ran again in the same process.
    static QStringList reported;
    reported.clear();
    TExceptionHandler old = SetApplicationHandleException([](TObject *) {
        try {
            // Rethrows the exception in flight to learn its type. This works only while the
            // handler is called from inside a catch block; elsewhere a bare throw ends the
            // program.
            throw;
        } catch (const Exception &e) {
            reported << e.Message();
        }
    });
    QStringList log;
    auto *c = new TTrace(nullptr, &log);
    c->failBefore = true;
    TWeak<TTrace> w(c);
    {
        TDispatchGuard g(c);
        c->Free();
    }
    // Restored before the checks, so later tests do not report into this list.
    SetApplicationHandleException(old);
    EXPECT_FALSE(w);
    EXPECT_EQ(reported, QStringList{"before failed"});
}

// A component whose destructor takes apart what others observe tells them first.
class TSourceLike : public TComponent {
public:
    using TComponent::TComponent;
    ~TSourceLike() override
    {
        // Must precede the change to whole: the watcher reads that field during the notification
        // and has to find it still true.
        BeginDestroy();
        whole = false;
    }
    bool whole = true;
};

class TWatcher : public TComponent {
public:
    using TComponent::TComponent;
    void Watch(TSourceLike *s)
    {
        m_source = s;
        FreeNotification(s);
    }
    TSourceLike *m_source = nullptr;
    bool sawWhole = false;

protected:
    void Notification(TComponent *c, TOperation op) override
    {
        // Both sides are compared as TComponent pointers, so only the address of c is used.
        // Clearing m_source afterwards keeps the watcher from holding a dangling pointer.
        if (op == opRemove && static_cast<TComponent *>(m_source) == c) {
            sawWhole = m_source->whole;
            m_source = nullptr;
        }
    }
};

TEST(Classes, FreeNotificationReachesWatchersInEitherOrder)
{
    for (bool sourceFirst : {true, false}) {
        TComponent owner(nullptr);
        TSourceLike *s = nullptr;
        TWatcher *w = nullptr;
        if (sourceFirst) s = new TSourceLike(&owner);
        w = new TWatcher(&owner);
        if (!sourceFirst) s = new TSourceLike(&owner);
        w->Watch(s);
        TWeak<TWatcher> ww(w);
        s->Free();
        // Fatal on failure, since the lines below dereference w.
        ASSERT_TRUE(ww);
        EXPECT_EQ(w->m_source, nullptr);
        EXPECT_TRUE(w->sawWhole);
        // Owner destruction with the watcher still pointing at a second source, freed after the watcher.
        auto *s2 = new TSourceLike(&owner);
        w->Watch(s2);
        w->Free();
        s2->Free();   // the freed watcher is not told
    }
}

class TPlainPart : public TComponent {
public:
    using TComponent::TComponent;
    // Refuses by the owner's name, so one registered class serves both the successful and the
    // failing creation.
    void AfterConstruction() override
    {
        if (Owner() && Owner()->Name() == "Refuse") throw EComponentError("refused");
    }
};
class TDerivedPart : public TPlainPart {
public:
    using TPlainPart::TPlainPart;
};

TEST(Classes, IdentityAndRegistryWithoutTheScreenLayer)
{
    TDerivedPart p(nullptr);
    EXPECT_EQ(p.ClassName(), "TDerivedPart");
    EXPECT_EQ(p.ClassParents(), (QStringList{"TPlainPart", "TComponent", "TObject"}));
    RegisterComponentClass<TDerivedPart>();
    TComponent owner(nullptr);
    TComponent *made = CreateComponentByClassName("TDerivedPart", &owner);
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_EQ(FindClass("TDerivedPart").Parents.first(), "TPlainPart");
    owner.SetName("Refuse");
    EXPECT_THROW(CreateComponentByClassName("TDerivedPart", &owner), EComponentError);
    EXPECT_EQ(owner.ComponentCount(), 1) << "a component whose construction failed is freed";
    UnRegisterClass("TDerivedPart");
    EXPECT_THROW(FindClass("TDerivedPart"), EClassNotFound);
}

}   // namespace
}
