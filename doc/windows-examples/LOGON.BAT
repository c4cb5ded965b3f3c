@ECHO OFF
REM A caller has logged on: LOGON node baud "name" "from"
REM for instance  LOGON 3 14400 "Night Owl" "Lake Town, TX"
REM Run it in the BBS folder, where MAKEWILD.DAT is; cmd.exe finds
REM panelset.exe there or along PATH.  "%~3" is the third argument without
REM its quotes, so a name of several words, or one such as AC/DC, arrives
REM whole as one text; each argument stays in quotes, so that no character
REM of it reaches cmd.exe as its own but a double quote, which a name must
REM not hold.  An empty baud rate is a local logon.
REM The exit code is panelset's: 0 updated, 1 failed, 2 a refused command
REM line, 3 the host has not set the node up yet.  -o 3 -s 0 -q: online,
REM no user status, quiet.
SETLOCAL
IF "%~1"=="" GOTO END
SET "BAUD=%~2"
IF "%BAUD%"=="" SET "BAUD=0"
panelset --node "%~1" --baud "%BAUD%" --user "%~3" --from "%~4" -o 3 -s 0 -q
:END
