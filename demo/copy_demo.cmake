# Copies the demo game from SOURCE into DESTINATION (cmake -P). Everything is copied again at every build, so
# edits in demo/ reach the played copy, except "Engine.config": that is the player's (the launcher's graphics
# settings write it), so the demo's own is copied only when the played copy has none yet.
file(COPY ${SOURCE}/ DESTINATION ${DESTINATION} PATTERN "Engine.config" EXCLUDE PATTERN "copy_demo.cmake" EXCLUDE
     PATTERN "CMakeLists.txt" EXCLUDE)
if(NOT EXISTS ${DESTINATION}/Engine.config)
  file(COPY ${SOURCE}/Engine.config DESTINATION ${DESTINATION})
endif()
