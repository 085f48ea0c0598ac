// The penalty sale documents of overdue customer documents (usp_CreatePenaltyBySale, Penalties.cpp).
#pragma once

class ProcedureRegistry;

// Registers usp_CreatePenaltyBySale (called from this folder's routine registration).
void RegisterPenaltyRoutines(ProcedureRegistry &registry);
