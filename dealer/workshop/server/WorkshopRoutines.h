// The dealer workshop's server routines, registered by the folder's one registration (WorkOrderNumbers.cpp).
#pragma once

#include <QtCore/QString>

class Database;
class ProcedureRegistry;

// The next number of a work order of the reception (docs/dealer.md, "Workshop"): 1 and the number, the counter kept
// on the reception in the caller's unit of work; -2 past the setup's maximum; -1 and the reason in why for a
// reception the company does not have or one without a number.
int DrawWorkOrderNumber(Database &db, const QString &company, const QString &reception, QString &number, QString &why);

// fn_CheckSrvOrderTransferVostrel, usp_CorrectTransfer_ZUV, fn_CheckSrvOrdForMissingResoursVostrel, fn_GetTimeRate_VKLD and the edition's
// steps of the workshop's posting (WorkOrderRoutines.cpp).
void AddWorkOrderRoutines(ProcedureRegistry &registry);

// usp_CopySrvOrderOfferToSrvOderVostrel: an offer turned into a work order (OfferConversion.cpp).
void AddOfferConversionRoutines(ProcedureRegistry &registry);

// usp_InformCntrReclamationVostrel: a complaint's customer informed once (Complaints.cpp).
void AddComplaintRoutines(ProcedureRegistry &registry);
