/* One call of QAVDigestFiles over the files named in the list arg(1),
   one name a line, under algorithm arg(2) (MD5 when omitted): the batch
   alone, without qavsum's batches and lines, for the scaling rows of
   bench/report.py. With a third word, prints the digests as md5sum does. */
parse arg list alg show .
if alg == '' then alg = 'MD5'
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs
n = 0
do while lines(list) > 0
  n = n + 1
  names.n = linein(list)
end
names.0 = n
failed = QAVDigestFiles('names.', 'sums.', alg)
if show \== '' then
  do i = 1 to n
    say sums.i' ' names.i
  end
exit failed \= 0
