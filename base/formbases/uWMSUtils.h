// The warehouse check gate (unit uWMSUtils): document screens send their documents for a check by the warehouse
// staff before posting, and posting is refused while a document's check is under way (CheckStatus 1).
//
// Document kinds (DocType): 0 sale document or sale order buffer, 1 purchase credit memo, 2 transfer on the
// shipping side, 3 purchase document or purchase order buffer, 4 sale credit memo, 5 transfer on the receiving
// side. Kinds 2 and 5 are transfers; a kind below 3 asks the kind of check (TfDocumentForCheckType) unless
// NoDialog is not 0. CheckStatus is the document's current check status (only transfers read it; other callers
// pass 0).
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QString>

class TForm;
class TwwDBGrid;
class TClientDataSet;

// Sends one document from its edit screen: Form saves it first (IBaseIntf::SaveDocument), the check kind is asked
// where the kind wants it, and the server procedure named by the message key proc_AddDocumentForCheck is run.
// Success is said and Form closes; a refusal shows the server's text and Form stays. Nothing leaves the routine:
// every failure is shown or logged.
STEMWERK_API void SendDocumentForCheck(TForm *Form, const QString &DocId, int DocType, int CheckStatus, int NoDialog);

// Sends the selected rows of Grid (a list whose dataset has Id, CheckStatus, DocumentNo, Businessgroup_Id and,
// for transfers, RecvBGroup_Id) in one request (message key proc_AddDocumentsForCheck). Rows already sent are
// skipped; a selection of mixed business groups is refused before anything is sent. Form is refreshed afterwards
// (IBaseIntf::Refresh) once the selection was not empty.
STEMWERK_API void SendDocumentsForCheck(TForm *Form, TwwDBGrid *Grid, int DocType, int CheckStatus, int NoDialog);

// The gate of posting: true when DataSet has no field CheckStatus or its value is not 1; else says
// err_DocumentCheckIsNotFinished and answers false (the caller does not post).
STEMWERK_API bool DocumentCheckIsDone(TClientDataSet *DataSet);
