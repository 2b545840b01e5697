# Run after the game links (cmake -P): lays out the page beside ropegame.js/.wasm/.data:
# index.html, the manifest and a service worker whose cache is named after this build's files,
# so a new build replaces the offline copy. Needs SRC (web/) and OUT (the build folder).
set(id "")
foreach(f ropegame.js ropegame.wasm ropegame.data)
  file(SHA256 ${OUT}/${f} h)
  string(APPEND id ${h})
endforeach()
string(SHA256 id "${id}")
string(SUBSTRING ${id} 0 16 RG_BUILD_ID)
configure_file(${SRC}/sw.js.in ${OUT}/sw.js @ONLY)
foreach(f index.html manifest.webmanifest)
  configure_file(${SRC}/${f} ${OUT}/${f} COPYONLY)
endforeach()
