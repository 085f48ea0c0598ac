// The paint-mixing import: the driver TPMixBASFv14 reads the mixing system's file of an order (its number + ".xml",
// matched without regard to case, from a local folder or fetched from an FTP server into a private folder of the
// user) into the order's part lines, one line per ingredient (or summed per item): its item from the server's
// fn_GetPaintMIXItem, its quantity amount / density / 1000 rounded to 4 decimals. A file whose root holds no
// ingredient, an ingredient of density 0 and an unreadable file are said; nothing is guessed.
//
// A file read to its end is removed (from the folder, or from the FTP server and the private copy); one with
// components the server has no item for, or one the import stopped on, stays for the next import. TfPaintsSumQty ("Опции за импортиране") asks whether equal items are summed.
#pragma once

#include "base/utils/uCorvanIntf.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/Forms.h"
#include "base/forms/ScreenDecl.h"
#include "service/AtelixExport.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TButton;
class TLabel;
class TRadioButton;

// An ingredient's line quantity: amount / density / 1000, rounded half away from zero to 4 decimals. Raises for a
// density of 0 (no quantity follows from it).
ATELIX_API double PaintMixQuantity(double Amount, double Density);

class ATELIX_API TPMixBASFv14 : public TComponent, public IPaintMIXIntf {
public:
    explicit TPMixBASFv14(TComponent *AOwner);
    ~TPMixBASFv14() override;

    // 0 a local folder, 1 an FTP server.
    uint8_t Location = 0;
    QString FTPAddress, User, Password;
    int Port = 21;
    // The folder searched for files, ending with a separator.
    QString GrazeDirectory;

    // 1 lines written and nothing missing; -1 an ingredient without item, no ingredient, or a failure (said); 0 no
    // order number or no file (said).
    int ImportPaintsMIX(TClientDataSet *&cdsMaster, TClientDataSet *&cdsDetail, bool SumQty, IBaseIntf *Intf) override;
    void InitPaintsMIX(const QStringList &slParams) override;
    // A file whose lines were all imported stays until the order holding them is saved: the order card calls
    // CommitImport with its number after a successful save (the file goes, on the FTP server too), DropImport when its
    // changes are cancelled or it closes unsaved (the file stays, to be imported again).
    void CommitImport(const QString &OrderNo);
    void DropImport(const QString &OrderNo);
    // The private folder an FTP file is fetched into.
    QString privateFolder() const;

private:
    void removeFile(const QString &File, const QString &Remote);
    struct TPending {
        QString orderNo, file, remote;
    };
    QList<TPending> m_pending;
};

// "Опции за импортиране": sum equal items or a new line for each.
class ATELIX_API TfPaintsSumQty : public TForm, public TScreenDeclared {
public:
    explicit TfPaintsSumQty(TComponent *AOwner);
    void AfterConstruction() override;
    CORVAN_DECLARED(TButton, btnOk);
    CORVAN_DECLARED(TButton, btnCancel);
    TRadioButton *rbSumQty = nullptr;
    TRadioButton *rbNewLineForEachItem = nullptr;
    virtual void FormShow(TObject *Sender);
};
