@ECHO OFF
REM The caller has left the node: LOGOFF node
REM The first run clears the node's fields (and takes it off the display),
REM the second shows it again, waiting for the next call.
IF "%1"=="" GOTO END
PANELSET /N=%1 /D /Q
PANELSET /N=%1 /O=1 /Q
:END
