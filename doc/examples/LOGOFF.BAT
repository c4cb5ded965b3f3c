@ECHO OFF
REM The caller has left the node: LOGOFF node
REM One run blanks the user and from texts and the baud rate and shows the
REM node waiting for the next call; the waiting node's status is 0 by itself.
IF "%1"=="" GOTO END
PANELSET /N=%1 /U= /F= /B=0 /O=1 /Q
:END
