# Copies the demo game from SOURCE into DESTINATION (cmake -P). Everything is copied again at every build, so
# edits in demo/ reach the played copy, except "Engine.config": that is the player's (the launcher's graphics
# settings write it), so the demo's own is copied only when the played copy has none yet.
# The build's sources (the XML fragments, the scripts, the content makers' inputs) are not played: the build
# generated from them is written into DESTINATION by demo/CMakeLists.txt.
file(COPY ${SOURCE}/ DESTINATION ${DESTINATION} PATTERN "Engine.config" EXCLUDE PATTERN "*.cmake" EXCLUDE
     PATTERN "CMakeLists.txt" EXCLUDE PATTERN "build" EXCLUDE PATTERN "scripts" EXCLUDE PATTERN "content" EXCLUDE
     PATTERN "Texts.csv" EXCLUDE)
# The engine writes save games only into an existing "saves" folder.
file(MAKE_DIRECTORY ${DESTINATION}/saves)
if(NOT EXISTS ${DESTINATION}/Engine.config)
  file(COPY ${SOURCE}/Engine.config DESTINATION ${DESTINATION})
endif()
