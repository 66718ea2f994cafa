PATH C:\DOS

set a=b
