// The job package's server routines, registered by JobPosting.cpp's one registration.
#pragma once

class ProcedureRegistry;

// fn_GetUserEMailByResource (JobMail.cpp).
void AddJobMailRoutines(ProcedureRegistry &registry);
