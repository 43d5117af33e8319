#!/usr/bin/regina -a
/* qavsum: print or check MD5, MD4 or SHA-1 checksums, in the form that
   md5sum and sha1sum print and read, with the QAVFUNC function package.

   qavsum [-a md5|md4|sha1] [FILE]...
   qavsum [-a md5|md4|sha1] -c SUMFILE...

   Regina's -a switch hands each command-line word over as an argument of
   its own, so file names with blanks arrive whole.                    */
options NOEXT_COMMANDS_AS_FUNCS
signal on novalue name novalue

me = 'qavsum'
algorithm = 'md5'
checking = 0
files.0 = 0

/* Options first; "--" ends them, "-" alone is standard input. */
do i = 1 to arg()
  a = arg(i)
  select
    when a == '--' then do
      do j = i + 1 to arg(); call addfile arg(j); end
      leave
    end
    when a == '-a' | a == '--algorithm' then do
      i = i + 1
      if i > arg() then call usage 2, me': option requires an argument --' "'a'"
      algorithm = translate(arg(i), 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')
    end
    when left(a, 2) == '-a' & length(a) > 2 then
      algorithm = translate(substr(a, 3), 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')
    when a == '-c' | a == '--check' then checking = 1
    when a == '-h' | a == '--help' then call usage 0
    when left(a, 1) == '-' & a \== '-' then call usage 2, me': invalid option --' "'"strip(a, 'L', '-')"'"
    otherwise call addfile a
  end
end
if wordpos(algorithm, 'md5 md4 sha1') = 0 then
  call usage 2, me': unknown algorithm' "'"algorithm"'"
if files.0 = 0 then call addfile '-'

call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
if QAVLoadOk() = 0 then do
  call lineout 'stderr', me': cannot load the QAVFUNC package (libqavfunc.so)'
  exit 1
end

/* Each algorithm's name in messages and the length of its hex digest. */
select
  when algorithm == 'md5' then do; label = 'MD5'; hexlen = 32; end
  when algorithm == 'md4' then do; label = 'MD4'; hexlen = 32; end
  otherwise label = 'SHA1'; hexlen = 40
end

status = 0
do f = 1 to files.0
  if checking then status = max(status, checkfile(files.f))
  else status = max(status, sumfile(files.f))
end
call QAVDropFuncs
exit status

/* ---------------------------------------------------------------------- */

QAVLoadOk: procedure
  signal on syntax name loadfailed
  call QAVLoadFuncs
  return 1
loadfailed:
  return 0

addfile: procedure expose files.
  n = files.0 + 1
  files.n = arg(1)
  files.0 = n
  return

usage: procedure expose me
  parse arg rc, message
  out = 'stdout'
  if rc \= 0 then out = 'stderr'
  if message \== '' then call lineout out, message
  call lineout out, 'Usage: qavsum [-a md5|md4|sha1] [FILE]...'
  call lineout out, '  or:  qavsum [-a md5|md4|sha1] -c SUMFILE...'
  call lineout out, 'Print or check MD5 (the default), MD4 or SHA-1 checksums.'
  call lineout out, 'With no FILE, or when FILE is -, read standard input.'
  call lineout out, ''
  call lineout out, '  -a, --algorithm ALG  md5, md4 or sha1'
  call lineout out, '  -c, --check          read checksums from the FILEs and check them'
  call lineout out, '  -h, --help           show this help and exit'
  exit rc

/* The hex digest of a string, lower case, as md5sum and sha1sum print it. */
digest: procedure expose algorithm
  parse arg data
  select
    when algorithm == 'md5' then return QAV_MD5(data)
    when algorithm == 'md4' then return QAV_MD4(data)
    otherwise
      /* QAV_SHA refuses the empty string: its SHA-1 is a constant. */
      if data == '' then return 'da39a3ee5e6b4b0d3255bfef95601890afd80709'
      return translate(space(QAV_SHA(data), 0), 'abcdef', 'ABCDEF')
  end

/* Reads a whole file (or standard input for "-") into `data`; 1 if it
   could be read. */
readfile: procedure expose data
  parse arg name
  data = ''
  if name == '-' then do
    do forever
      chunk = charin('stdin', , 1048576)
      if chunk == '' then leave
      data = data || chunk
    end
    return 1
  end
  if stream(name, 'c', 'query exists') == '' then return 0
  if stream(name, 'c', 'open read') \== 'READY:' then return 0
  size = chars(name)
  if size > 0 then data = charin(name, 1, size)
  ok = stream(name, 's') \== 'ERROR'
  call stream name, 'c', 'close'
  if length(data) \= size then ok = 0
  return ok

/* A file name as coreutils writes it: a backslash or a newline in it is
   escaped, and the line then starts with a backslash. */
escaped: procedure
  parse arg name
  if verify(name, '\' || '0a'x, 'M') = 0 then return name
  out = ''
  do i = 1 to length(name)
    c = substr(name, i, 1)
    select
      when c == '\' then out = out || '\\'
      when c == '0a'x then out = out || '\n'
      otherwise out = out || c
    end
  end
  return out

unescaped: procedure
  parse arg name
  out = ''
  i = 1
  do while i <= length(name)
    c = substr(name, i, 1)
    if c == '\' & i < length(name) then do
      i = i + 1
      c = substr(name, i, 1)
      if c == 'n' then c = '0a'x
    end
    out = out || c
    i = i + 1
  end
  return out

/* Prints one checksum line; 0, or 1 if the file could not be read. */
sumfile: procedure expose algorithm me
  parse arg name
  if \readfile(name) then do
    call lineout 'stderr', me':' name': No such file or directory'
    return 1
  end
  shown = escaped(name)
  prefix = ''
  if shown \== name then prefix = '\'
  call charout 'stdout', prefix || digest(data)'  'shown || '0a'x
  drop data
  return 0

/* Checks every line of one checksum file; 0 if all matched, else 1. */
checkfile: procedure expose algorithm me label hexlen
  parse arg sumfile
  if \readfile(sumfile) then do
    call lineout 'stderr', me':' sumfile': No such file or directory'
    return 1
  end
  list = data
  drop data
  failed = 0; unreadable = 0; malformed = 0; good = 0
  lineno = 0
  do while list \== ''
    parse var list line '0a'x list
    lineno = lineno + 1
    if right(line, 1) == '0d'x then line = left(line, length(line) - 1)
    /* HEX, two characters (blank then blank or "*"), NAME */
    escapedname = left(line, 1) == '\'
    if escapedname then line = substr(line, 2)
    hex = left(line, hexlen)
    sep = substr(line, hexlen + 1, 2)
    name = substr(line, hexlen + 3)
    if length(line) < hexlen + 3 | verify(hex, '0123456789abcdefABCDEF') \= 0 |,
       (sep \== '  ' & sep \== ' *') then do
      if line \== '' | escapedname then do
        malformed = malformed + 1
        call lineout 'stderr', me':' sumfile':' lineno': improperly formatted' label 'checksum line'
      end
      iterate
    end
    if escapedname then name = unescaped(name)
    good = good + 1
    if \readfile(name) then do
      call lineout 'stderr', me':' name': No such file or directory'
      call lineout 'stdout', name': FAILED open or read'
      unreadable = unreadable + 1
      iterate
    end
    sum = digest(data)
    drop data
    if sum == translate(hex, 'abcdef', 'ABCDEF') then call lineout 'stdout', name': OK'
    else do
      call lineout 'stdout', name': FAILED'
      failed = failed + 1
    end
  end
  if good = 0 then do
    call lineout 'stderr', me':' sumfile': no properly formatted' label 'checksum lines found'
    return 1
  end
  if malformed > 0 then
    call lineout 'stderr', me': WARNING:' malformed plural(malformed, 'line is', 'lines are'),
      'improperly formatted'
  if unreadable > 0 then
    call lineout 'stderr', me': WARNING:' unreadable plural(unreadable, 'listed file', 'listed files'),
      'could not be read'
  if failed > 0 then
    call lineout 'stderr', me': WARNING:' failed plural(failed, 'computed checksum', 'computed checksums'),
      'did NOT match'
  return failed + unreadable > 0

plural: procedure
  parse arg n, one, many
  if n = 1 then return one
  return many

novalue:
  call lineout 'stderr', me': internal error: variable' condition('D') 'has no value, line' sigl
  exit 3
