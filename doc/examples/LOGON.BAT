@ECHO OFF
REM A caller has logged on: LOGON node baud first-name last-name [from ...]
REM for instance  LOGON 3 14400 NIGHT OWL LAKE TOWN
REM A value runs to the next switch, so names with blanks need no quotes;
REM the from text comes last, so that an empty one stays empty.
REM A "/" in a name ends it, and the rest counts as switches (AC/DC holds
REM /D, which takes the node off the display): the BBS must pass the names
REM with every "/" replaced, for instance by "-".
IF "%1"=="" GOTO END
PANELSET /N=%1 /B=%2 /O=3 /S=0 /Q /U=%3 %4 /F=%5 %6 %7
:END
