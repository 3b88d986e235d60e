# One wine server for a whole ctest run of a Windows build, as a test fixture:
#   cmake -DWINESERVER=... -DWINE=... -DMARK=file -DACTION=start|stop -P wine_server.cmake
# Without it each test start may find the server of the last one going down, or
# none, and waits for it to go and a new one with its system processes to come
# up, several tests at once; the first run, whose prefix was made a moment
# before, meets that most.
#
# The server and the system processes wineboot starts outlive their starter and
# keep its standard output and error: ctest would count a test that started them
# as running until they end, so here they get a file instead of ctest's pipes.
set(log ${MARK}.log)
if(ACTION STREQUAL "start")
  file(REMOVE ${MARK})
  execute_process(COMMAND ${WINESERVER} -p RESULT_VARIABLE started OUTPUT_FILE ${log} ERROR_FILE ${log})
  if(NOT started EQUAL 0)
    # A server is up: the one that made the prefix, going down, is waited for; one
    # that stays (another run's) is used as it is.
    execute_process(COMMAND ${WINESERVER} -w TIMEOUT 30)
    execute_process(COMMAND ${WINESERVER} -p RESULT_VARIABLE started OUTPUT_FILE ${log} ERROR_FILE ${log})
  endif()
  if(started EQUAL 0)
    file(WRITE ${MARK} "")
  endif()
  # The system processes started under it, before any test (the prefix was made,
  # where it was new, as the tests were listed).
  execute_process(COMMAND ${WINE} wineboot RESULT_VARIABLE booted OUTPUT_FILE ${log} ERROR_FILE ${log})
  if(NOT booted EQUAL 0)
    message(FATAL_ERROR "wineboot failed: ${booted}")
  endif()
elseif(ACTION STREQUAL "stop")
  # The server this run started goes with it, leaving no processes behind.
  if(EXISTS ${MARK})
    execute_process(COMMAND ${WINESERVER} -k)
    file(REMOVE ${MARK})
  endif()
else()
  message(FATAL_ERROR "ACTION must be start or stop")
endif()
