/* QAVFileDigest of each file named, BLAKE3, from REXX, printed as b3sum
   prints it (hex, two spaces, the name): the whole process, the
   interpreter's start and the package's loading among it, to time
   against b3sum. Only the one function is registered, as a program that
   needs no other would. */
parse arg names
call RxFuncAdd 'QAVFileDigest', 'QAVFUNC', 'QAVFileDigest'
do i = 1 to words(names)
  say QAVFileDigest(word(names, i), 'BLAKE3') || '  ' || word(names, i)
end
