// The documents from a vendor (FormID 11710): the sale invoices a vendor that runs the system issued to this company
// in a date range, read live from the vendor's partner service (GetInvoiceList, after a PingSimple1; a transport
// failure is tried once more without the ping), with the vendor's banners above, beside and below the list. Opened
// as a selector by the purchase screens with the vendor's address, user name and password as its default values
// (in that order); nothing of it is stored. The banners come after the rows: one that cannot be fetched, is no http(s)
// address or no picture of a known kind hides its panel and keeps the rows.
#pragma once

#include "sales/VendaraExport.h"
#include "base/formbases/BaseEditGrid.h"

#include <QtCore/QDate>

class TButton;
class TDateTimePicker;
class TImage;
class TLabel;
class TPanel;

class VENDARA_API TfSelectDocFromVendor : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfSelectDocFromVendor() override;

    CORVAN_DECLARED(TPanel, pTopBanner);
    CORVAN_DECLARED(TImage, imgTopBanner);
    CORVAN_DECLARED(TPanel, pLeftBanner);
    CORVAN_DECLARED(TImage, imgLeftBanner);
    CORVAN_DECLARED(TPanel, pBottomBanner);
    CORVAN_DECLARED(TImage, imgBottomBanner);
    CORVAN_DECLARED(TPanel, pDateFilter);
    CORVAN_DECLARED(TLabel, lbFromDate);
    CORVAN_DECLARED(TDateTimePicker, dtpFromDate);
    CORVAN_DECLARED(TLabel, lbToDate);
    CORVAN_DECLARED(TDateTimePicker, dtpToDate);
    CORVAN_DECLARED(TButton, btnFilterDate);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    // The list is read only and is not filtered by the generic filters.
    void CustomUpdateActionState() override;
    int SetFormProperties() override;
    virtual void btnFilterDateClick(TObject *Sender);
    virtual void FilterDateChange(TObject *Sender);

    // The vendor's invoices of the pickers' range into the list (all rows replaced); a refusal of the vendor is
    // said and closes the screen, a service that does not answer is said and leaves the list empty. False then.
    bool LoadInvoices();
    // Fetches the picture of the address (blanks and line feeds dropped) into Image: http(s) only, at most 2 MB,
    // of a kind named by the address's last three characters (jpg, gif, png, bmp, ico). Raises why not.
    static void LoadBanner(const QString &URL, TImage *Image);
    // The vendor's address, user name and password: the default values, by position.
    QString DefaultText(int Index) const;
};
