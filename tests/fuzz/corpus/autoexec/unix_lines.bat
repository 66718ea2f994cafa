SET PATH=C:\KORVA
SET TEMP=C:\TMP
set path=%path%;%temp%
