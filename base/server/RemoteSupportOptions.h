// The server method GetConfigOptions for the section "RemoteSupport" (routine srv_GetConfigOptions): the one row of
// S_DBOptions (remotesupport.sql) as [FTPAddress, FTPUser, FTPPass, RemoteSupportSHA256], answered only to a
// session whose user holds the read right of the remote-support window (2971); result 1, or 0 when no row or more
// than one is configured (Config then Null). A user without the right is refused with err_RemoteSupportNoRight;
// another section answers -1.
#pragma once

class ProcedureRegistry;

void RegisterRemoteSupportRoutines(ProcedureRegistry &registry);
