# cmake -DDIR=<folder> -P make_media.cmake
# Makes the media that several suites share, with the ffmpeg command. A file is made again only when
# it is missing or when its recipe here has changed.
find_program(FFMPEG ffmpeg REQUIRED)
file(MAKE_DIRECTORY ${DIR})

# name|ffmpeg arguments before the output (separated by blanks)
set(noise60 "-f lavfi -i anoisesrc=d=60:c=white:seed=7:a=0.3,lowpass=5000")
set(noise30 "-f lavfi -i anoisesrc=d=1800:c=white:seed=7:a=0.3,lowpass=3500")
set(recipes
  # A minute of band-limited noise, which matches itself only at one alignment: the export's sources.
  "noise.wav|${noise60} -ac 2 -ar 44100 -c:a pcm_s16le"
  "noise.mp3|${noise60} -ac 2 -ar 44100 -c:a libmp3lame -b:a 192k"
  # Half an hour of noise in the formats whose packets do not tell their length (the preview's deep
  # starts), at low rates so that they are quick to make. The AAC-LC file at 22.05 kHz is turned into
  # HE-AAC at 44.1 kHz by its test, which sets the SBR flag in its decoder configuration.
  "deep30.ogg|${noise30} -ac 1 -ar 8000 -c:a libvorbis"
  "deep30-eac3.mp4|${noise30} -ac 1 -ar 32000 -c:a eac3 -b:a 64k"
  "deep30-lc22.m4a|${noise30} -ac 1 -ar 22050 -c:a aac -aac_coder fast -b:a 32k")

foreach(recipe IN LISTS recipes)
  string(FIND "${recipe}" "|" bar)
  string(SUBSTRING "${recipe}" 0 ${bar} name)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${recipe}" ${from} -1 arguments)
  set(stamp ${DIR}/.${name}.recipe)
  if(EXISTS ${DIR}/${name} AND EXISTS ${stamp})
    file(READ ${stamp} made)
    if(made STREQUAL arguments)
      message(STATUS "${name}: made before")
      continue()
    endif()
  endif()
  separate_arguments(args UNIX_COMMAND "${arguments}")
  # Written beside its place and renamed, so that a run stopped half-way leaves no half file behind.
  get_filename_component(ext ${name} EXT)
  execute_process(COMMAND ${FFMPEG} -y -nostdin -v error ${args} ${DIR}/.part${ext}
                  RESULT_VARIABLE result ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ffmpeg could not make ${name}: ${err}")
  endif()
  file(RENAME ${DIR}/.part${ext} ${DIR}/${name})
  file(WRITE ${stamp} "${arguments}")
  message(STATUS "${name}: made")
endforeach()
