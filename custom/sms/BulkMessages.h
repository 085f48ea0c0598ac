// What the two bulk screens share (not exported): the company's mail account, one mail with its history record,
// and the reading of a list's row.
#pragma once

#include <QtCore/QString>

class TDataSet;

namespace tarvessa_bulk {

// The SMTP account of the logged-in company (C_ServiceSetup _Host, _EUserName, _EPass and, when asked for,
// _UnsolicitedMailText). Complete when host, user and password are all given.
struct TMailSetup {
    QString Host, User, Password, Closing;
    bool Complete = false;
};
TMailSetup ReadMailSetup(bool WithClosing);

// Sends one plain-text mail in Windows-1251 (subject and names base64-encoded) over SMTP with STARTTLS demanded
// and the server's certificate verified; _Host may name the port after a colon (25 when it does not). True when
// the server took it; then the mail's history record (usp_AddSMSToCntrCRM_Tarvessa, 6 values, kind 1) is written.
bool SendCustomerMail(const TMailSetup &Setup, const QString &Subject, const QString &Body, const QString &To,
                      const QString &ContragentId);

// Between two messages of a run: the window repaints and its timers run; the user's input waits until the run
// ends (the screen is busy, so nothing can close it or start another run meanwhile).
void KeepResponsive();

QString FieldText(TDataSet *DataSet, const char *Field);
bool IsOne(TDataSet *DataSet, const char *Field);

}   // namespace tarvessa_bulk
