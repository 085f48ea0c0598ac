// The routines of the production folder besides the posting, registered by the posting's file (one registration per
// server folder).
#pragma once

class ProcedureRegistry;

// usp_GenProductionProtocol: a production protocol from a plan line (ProductionPlan.cpp).
void AddProductionPlanRoutines(ProcedureRegistry &registry);
