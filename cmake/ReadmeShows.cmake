# Fails unless README shows FILE byte for byte as a fenced block of LANG:
#   cmake -DREADME=<README.md> -DFILE=<source> -DLANG=c -P ReadmeShows.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${README}" readme)
file(READ "${FILE}" source)
string(FIND "${readme}" "\n```${LANG}\n${source}```\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} does not show ${FILE} as it is: copy the file into its ```${LANG} block")
endif()
