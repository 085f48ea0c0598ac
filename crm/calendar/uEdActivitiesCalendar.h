// The CRM activities calendar (FormID 2925): the activities of the users of one business group in the resource
// scheduler, one column a user, placed by their start and due. The box "Обект" chooses the business group whose
// users are listed, "Само активни" leaves the inactive users out; both are kept in the user's screen settings. A
// span chosen in a user's column opens a new activity of that user there; a double click opens the activity.
#pragma once

#include "base/office/uEdCalendar.h"
#include "crm/ClientelaExport.h"

#include <memory>
#include <vector>

class TCheckBox;
class TComboBox;
class TIdStore;

class CLIENTELA_API TfEdActivitiesCalendar : public TfEdCalendar {
public:
    using TfEdCalendar::TfEdCalendar;
    ~TfEdActivitiesCalendar() override;

    CORVAN_DECLARED(TCheckBox, cbOnlyActiveUsers);
    CORVAN_DECLARED(TComboBox, cbBusinessGroupFilter);

    void FormCreate(TObject *Sender) override;
    void SaveFormSetings() override;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    void GenerateFilter(Variant &Filter) override;
    void AddRecord(TDateTime Start, TDateTime Finish, const TSchedulerResource *Resource) override;
    void GetResourceList(Variant &List) override;
    void OpenCard(const QString &ID) override;
    virtual void LoadCbxFilterGroupItems();
    // The users of the chosen group listed again; those still listed keep their check.
    void ReloadResourceList();
    virtual void cbBusinessGroupFilterChange(TObject *Sender);
    virtual void cbOnlyActiveUsersClick(TObject *Sender);

    // The business group whose users are listed.
    QString sFilterBGValue;

private:
    std::vector<std::unique_ptr<TIdStore>> m_groups;
};
