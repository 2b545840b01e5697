# Copies the assets without the shop window's component, then runs the monkey on the copy.
file(REMOVE_RECURSE ${COPY})
file(COPY ${SOURCE}/ DESTINATION ${COPY})
file(REMOVE ${COPY}/FGUI/MainPanel/ShopView.json)
include(${CMAKE_CURRENT_LIST_DIR}/RunMonkey.cmake)
