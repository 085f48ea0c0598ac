// The contragents' routines of ContragentRoutines.cpp, registered by the folder's one registration
// (ContragentDue.cpp).
#pragma once

class ProcedureRegistry;

void AddContragentRoutines(ProcedureRegistry &registry);
