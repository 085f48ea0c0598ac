// The car maker's configurator service as the ordering-network search screens use it: one unit that both search
// screens bind (they carry the same four operations). It keeps the configurator state of the screen (the model's
// configurator document, the configuration URI, whether the modification is valid) and applies the service's
// answers to the screen's option list, a plain model the screen draws.
//
// The service is a JSON web service over HTTP (the client's HTTP calls, docs/services.md), with a connection and a
// read limit of 10 s each; answers are read strictly (QJsonDocument): an answer that is not strict JSON, an HTTP
// error status or a call over its limit changes nothing of the option list.
#pragma once

#include "dealer/DealrixExport.h"

#include <QtCore/QList>
#include <QtCore/QString>

class TControl;

// One row of the option list: its picture (0 not chosen, 1 chosen by the user, 2 chosen through a package) and the
// sub-items code, description, price, status ("1" possible, "0" not possible, "-1" a package), package and kind
// ("PACK" for a package).
struct DEALRIX_API TConfigOption {
    int ImageIndex = 0;
    QString Code, Description, Price, Status, Package, Kind;
    bool operator==(const TConfigOption &o) const = default;
};
using TConfigOptionList = QList<TConfigOption>;

// The screen's fields the operations read.
struct DEALRIX_API TConfiguratorFields {
    QString Make, Model_Id, Modif, Model_Desc, Model_PH, Color, Interior;
};

class DEALRIX_API TConfiguratorClient {
public:
    // BaseAddress: the service's base address B, ending in "/".
    explicit TConfiguratorClient(const QString &BaseAddress);

    QString BaseAddress;
    int ConnectTimeoutMs = 10000;
    int ReadTimeoutMs = 10000;

    // The screen's state (names as the screens keep them).
    QString prtSysCode;
    QString prtURI;
    bool prtValidModif = false;
    bool pblValidateConfiguration = true;
    QString pblJustAddedItem;

    // One GET; true with the body, else false with the failure's status line or err_Pelvadrum_GettingJsonString
    // followed by the address in single quotes.
    bool GetJson(const QString &URL, QString &JsonBody) const;
    // Brings the configurator up to date with the screen's fields and options and returns the last answer (empty
    // when no configuration request was made or it failed). A failing model-document request, and a model or
    // phase the service does not list, raise (the caller shows them).
    QString GetURI(const TConfiguratorFields &Fields, const TConfigOptionList &Options, const QString &Option, bool Add,
                   bool ReloadSysCode);
    // Applies an answer to the option list (nothing while pblValidateConfiguration is off or the answer is empty).
    void ValidateConfiguration(const QString &JsonBody, TConfigOptionList &Options);
    // Enables the colour, interior and option list controls exactly when the modification is valid.
    void EnableConfigurator(TControl *edColor, TControl *edInterior, TControl *lbOptions) const;

    // The query of the whole configuration from the screen's colour, interior and chosen options.
    static QString ConfigurationQuery(const TConfiguratorFields &Fields, const TConfigOptionList &Options);

    // The procedure name failures of a configuration request are logged under.
    QString LogProcedure = QStringLiteral("TfEdPelvadrumSearchVostrel.btnLoadClick");

private:
    QString fetch(const QString &URL) const;   // raises with the failure's text
};
