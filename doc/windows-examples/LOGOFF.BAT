@ECHO OFF
REM The caller has left the node: LOGOFF node
REM One run blanks the user and from texts and the baud rate and shows the
REM node waiting for the next call; the waiting node's status is 0 by itself.
REM Run it in the BBS folder, where MAKEWILD.DAT is; cmd.exe finds
REM panelset.exe there or along PATH.
IF "%~1"=="" GOTO END
panelset --node "%~1" --user "" --from "" --baud 0 --operation 1 --quiet
:END
