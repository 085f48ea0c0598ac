#include "platform/ui/AdvStyles.h"

#include "platform/ui/ComCtrls.h"

namespace {

// Holds the tab appearance of the office page that owns it.
class TOfficePageTabs : public TComponent {
public:
    explicit TOfficePageTabs(TAdvOfficePage *page) : TComponent(page), Tabs(page) {}
    TTabAppearance Tabs;   // its font reports changes to the page
};

}   // namespace

TTabAppearance *OfficePageTabAppearance(TAdvOfficePage *Page)
{
    if (!Page) return nullptr;
    for (int i = 0; i < Page->ComponentCount(); ++i)
        if (auto t = dynamic_cast<TOfficePageTabs *>(Page->Components(i))) return &t->Tabs;
    return &(new TOfficePageTabs(Page))->Tabs;
}
