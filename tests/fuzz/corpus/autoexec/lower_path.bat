path=c:\dos
set quillan=c:\old
