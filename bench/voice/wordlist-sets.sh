# The word-list benchmark's material, shared by the live run (wordlist.sh) and the offline decoder
# (wordlist-offline.sh, wordlist-trained.sh). Sourced; defines arrays and the synthesis of the offline runs.
# English commands (digits, acronyms, names) and Chinese items of 1-4 characters, spoken by espeak-ng.
english=("open QQ" "room 2026" "volume 20" "play track 12" "page 3" "channel 7" "open USB drive"
  "open the PDF" "BBC news" "open WeChat" "call Marqeth" "send to Xiaomi" "call Zhang Wei"
  "meet Alice at 9" "dial 911" "print 2 copies" "open the FAQ" "check the CPU" "start the VPN"
  "call Bob" "email Linda" "open Spotify" "next slide" "go to line 40" "zoom to 150"
  "set alarm for 6" "play CNN" "open GitHub" "call Taobao" "save as HTML" "open Baidu" "stop at 5")
chinese=(你好 谢谢 早上好 再见 吃饭 打开文件 关闭窗口 下一页 上一页 说1 所以 北京 上海 天气 音乐 电话
  朋友 学习 工作 中国 电脑 手机 开始 停止 保存 删除 复制 粘贴 打印 发送 明天 今天)
# The trigger words start the chat program: all four are in the list, so that free speech is tried
# against each (说1 and 所以 are spoken as Chinese items as well).
triggers=(说1 所以 说 书)
# Free sentences that are not in the list, many beginning like an item or sounding like a trigger
# word (show, sure, so, should), spoken by espeak-ng's US English voice...
free=("the weather is nice today" "please send me the report by friday" "my brother lives in a small town"
  "go forward ten meters" "i would like a cup of coffee" "where is the train station"
  "the meeting starts at noon" "she reads a book every night" "we walked along the river"
  "turn off the lights when you leave" "how much does this cost" "the children are playing outside"
  "can you help me with this" "it was raining all morning" "dinner is ready" "i lost my keys again"
  "the shop closes early on sunday" "he plays the piano very well" "let us meet tomorrow"
  "this road leads to the old bridge" "the cat is sleeping on the sofa" "i forgot to call him back"
  "the movie was too long" "open the window a little" "my phone battery is almost empty"
  "we need more paper for the printer" "the bus was late this morning" "thank you very much"
  "see you next week" "what time is it now"
  "open the door for me please" "call me when you get home" "play it again" "check the mail later"
  "next time bring a friend" "stop talking so loudly" "save the date for the wedding"
  "print this page on both sides" "send it to my sister" "meet me at the station"
  "go to bed early tonight" "zoom in a little more" "set the table for dinner" "start the car now"
  "email me the details" "page through the old book" "room with a view" "volume one of the series"
  "dial the number again" "channel four has the news"
  "show me the way" "sure thing" "so what do you think" "should we go now" "shoe size nine"
  "sold out again" "so easy" "show" "sure" "so" "shoes" "soy sauce please" "she said so"
  "yes" "no" "okay" "hello" "thanks" "good morning" "i see"
  "a quiet evening at home" "the garden needs water" "he answered the phone" "where did you put it")
# ...and some of them again by its British English voice, a second speaker.
free_british=("the weather is nice today" "i would like a cup of coffee" "can you help me with this"
  "dinner is ready" "thank you very much" "open the door for me please" "call me when you get home"
  "play it again" "show me the way" "sure thing" "so what do you think" "should we go now" "sure"
  "so" "good morning" "she reads a book every night" "the movie was too long" "sold out again")
# Real recordings of pocketsphinx's test data (16 kHz mono): people, not a synthesiser.
real_data=/usr/share/pocketsphinx/test/data
free_real=("$real_data/goforward.raw" "$real_data/numbers.raw" "$real_data/something.raw"
  "$real_data/cards/001.wav" "$real_data/cards/002.wav" "$real_data/cards/003.wav"
  "$real_data/cards/004.wav" "$real_data/cards/005.wav"
  "$real_data/librivox/sense_and_sensibility_01_austen_64kb-0870.wav"
  "$real_data/librivox/sense_and_sensibility_01_austen_64kb-0880.wav"
  "$real_data/librivox/sense_and_sensibility_01_austen_64kb-0890.wav"
  "$real_data/librivox/sense_and_sensibility_01_austen_64kb-0920.wav"
  "$real_data/librivox/sense_and_sensibility_01_austen_64kb-0930.wav")

# speak VOICE TEXT: a 16 kHz recording of TEXT, kept in the folder $cache; its path on stdout
speak() {
  local file
  file="$cache/$(printf '%s|%s' "$1" "$2" | md5sum | cut -c1-16).wav"
  if [ ! -s "$file" ]; then
    espeak-ng -v "$1" -w "$cache/tts.wav" "$2"
    sox -R "$cache/tts.wav" -r 16000 -c 1 -b 16 "$file"
  fi
  echo "$file"
}
