# Linked with the embedded copies, as every in-process suite that reads shipped files is.
zorvane_test(tst_shippeddata SOURCES tst_shippeddata.cpp LIBS zorvane_core zorvane_datafiles)
