// The dealer workshop's server routines, registered by the folder's one registration (WorkOrderNumbers.cpp).
#pragma once

class ProcedureRegistry;

// fn_CheckSrvOrderTransferVostrel, fn_CheckSrvOrdForMissingResoursVostrel, fn_GetTimeRate_VKLD and the edition's
// steps of the workshop's posting (WorkOrderRoutines.cpp).
void AddWorkOrderRoutines(ProcedureRegistry &registry);
