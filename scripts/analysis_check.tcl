# The checks of scripts/analysis_check.sh on one board, in the real window through Tk's send:
#   wish analysis_check.tcl TOOL GRID PICTURES_DIR LANGUAGE
# The rules below are this script's own (legal moves from the rules' text); which moves win
# comes from the tool (tolvane-engine review and plan), run as a separate program.
lassign $argv tool grid pictures language
set app tolvane-u
set passed 0
set failed 0
wm withdraw .

proc check {condition what} {
    if {[uplevel 1 [list expr $condition]]} {
        incr ::passed
    } else {
        incr ::failed
        puts "FAIL (board $::grid): $what"
    }
}
proc g {script} { global app; send $app $script }
proc settle {ms} { after $ms {set ::tick 1}; vwait ::tick }
proc wait_for {script {ms 30000}} {
    set end [expr {[clock milliseconds] + $ms}]
    while {![uplevel 1 [list expr $script]]} {
        if {[clock milliseconds] > $end} { return 0 }
        settle 40
    }
    return 1
}

# --- The rules
proc is_prime {n} {
    if {$n < 2} { return 0 }
    for {set d 2} {$d * $d <= $n} {incr d} { if {$n % $d == 0} { return 0 } }
    return 1
}
proc dead_prime {m n} { expr {[is_prime $m] && 2 * $m > $n} }
proc legal {n moves} {
    set out {}
    if {[llength $moves] == 0} {
        for {set m 2} {$m <= $n} {incr m 2} { lappend out $m }
        return $out
    }
    set last [lindex $moves end]
    for {set m 1} {$m <= $n} {incr m} {
        if {$m in $moves} continue
        if {$last == 1} {
            if {[dead_prime $m $n]} { lappend out $m }
        } elseif {$m == 1} {
            lappend out $m
        } elseif {![dead_prime $m $n] && ($m % $last == 0 || $last % $m == 0)} {
            lappend out $m
        }
    }
    return $out
}

# --- The tool
proc tool_lines {command lines} {
    set f [open "|[list $::tool $command] 2>@stderr" r+]
    foreach l $lines { puts $f $l }
    close $f write
    set out [split [string trim [read $f]] \n]
    close $f
    return $out
}
proc game_line {moves} { return "{\"grid\": $::grid, \"moves\": \[[join $moves ,]\]}" }
# The review of `moves` by the tool: a list of {move mark winning} a move.
proc tool_review {moves} {
    set line [lindex [tool_lines review [list [game_line $moves]]] 0]
    set out {}
    foreach {- m mark w} [regexp -all -inline {\{"move":(\d+),"mark":"(\w+)","winning":\[([\d,]*)\]\}} $line] {
        lappend out [list $m $mark [split $w ,]]
    }
    return $out
}
# The mark of the last of `moves` for each candidate, in one run of the tool.
proc candidate_marks {moves candidates} {
    set lines {}
    foreach c $candidates { lappend lines [game_line [concat $moves $c]] }
    set marks {}
    foreach line [tool_lines review $lines] {
        lappend marks [lindex [regexp -all -inline {"mark":"(\w+)"} $line] end]
    }
    return $marks
}
# The tool's plan after `moves`: {value move pairs}, pairs as a flat list a b a b...
proc tool_plan {moves} {
    set line [lindex [tool_lines plan [list [game_line $moves]]] 0]
    set value ""
    if {![regexp {"value":"(\w+)"} $line - value]} { puts "tool plan: [game_line $moves] -> $line" }
    set move {}
    regexp {"move":(\d+)} $line - move
    set pairs {}
    if {[regexp {"pairs":\[(.*)\]\}$} $line - inner]} {
        set pairs [regexp -all -inline {\d+} $inner]
    }
    return [list $value $move $pairs]
}

# --- The window
proc board_styles {} {
    g {
        set r {}
        if {[winfo exists .main.grid.board]} {
            foreach b [winfo children .main.grid.board] {
                lappend r [string range [winfo name $b] 1 end] [$b cget -style]
            }
        }
        set r
    }
}
proc numbers_styled {pattern} {
    set out {}
    foreach {k s} [board_styles] { if {[string match $pattern $s]} { lappend out $k } }
    return [lsort -integer $out]
}
proc played {} { numbers_styled *Played* }
proc text_of {w} { g [list $w cget -text] }
proc key {name} { g [list event generate .main <KeyPress-$name>] ; settle 30 }
proc press {k} { g [list .main.grid.board.n$k invoke]; settle 30 }
proc invoke {w} { g [list $w invoke]; settle 60 }
proc enabled {w} { g [list $w instate !disabled] }
proc status_line {} {
    if {![g {winfo exists .main.mode_status}] || [g {winfo manager .main.mode_status}] eq ""} { return "" }
    text_of .main.mode_status
}
proc status_colour {} { g {.main.mode_status cget -foreground} }
proc note_line {} {
    if {![g {winfo exists .main.mode_note}] || [g {winfo manager .main.mode_note}] eq ""} { return "" }
    text_of .main.mode_note
}
proc shot {file {window .}} {
    if {$::pictures eq ""} return
    g {update}
    settle 300
    lassign [g [list apply {{w} {
        list [winfo rootx $w] [winfo rooty $w] [winfo width $w] [winfo height $w]
    }} $window]] x y w h
    exec import -window root -crop ${w}x${h}+${x}+${y} +repage $::pictures/$file
    puts "$file: ${w}x${h}"
}
proc sorted {l} { lsort -integer $l }
proc squeeze {text} { regsub -all {\s+} [string trim $text] " " }

wait_for {[lsearch [winfo interps] $app] >= 0}
g {
    set ::answers {}
    proc ::tk_messageBox args {
        if {[llength $::answers]} {
            set a [lindex $::answers 0]
            set ::answers [lrange $::answers 1 end]
            return $a
        }
        return no
    }
    set ::bgerrors {}
    proc ::record_bgerror {message options} { lappend ::bgerrors $message }
    interp bgerror {} ::record_bgerror
}
g {set ::tolvane::beginner_mode_var 1}
# The computer errs at level 1, so that the game has mistakes on both sides.
g {
    .main.config.level.combo current 0
    event generate .main.config.level.combo <<ComboboxSelected>>
}

# Plays the running game to its end from `moves`, the human choosing with `policy` (a proc
# given the moves and the legal moves). Returns the moves.
proc play_out {moves policy} {
    while {1} {
        wait_for {[enabled .main.actions.hint] || ![enabled .main.actions.resign]}
        set now [played]
        # The computer's move since the last look.
        foreach k $now { if {$k ni $moves} { lappend moves $k } }
        if {![enabled .main.actions.resign]} break
        set m [$policy $moves [legal $::grid $moves]]
        lappend moves $m
        set before [llength $now]
        press $m
        wait_for {[llength [played]] > $before || ![enabled .main.actions.resign]}
    }
    # The result's question is answered (no export) and the board goes.
    wait_for {![g {winfo exists .main.grid.board}]} 10000
    return $moves
}
proc play_game {policy} {
    invoke .main.actions.new_game
    return [play_out {} $policy]
}
# The human gives the win away when it has one and it can; otherwise the largest legal move.
proc erring {moves candidates} {
    set others [lsearch -all -inline -not -exact $candidates 1]
    if {[llength $others] == 0} { return 1 }
    set marks [candidate_marks $moves $others]
    set i [lsearch $marks gave_away]
    if {$i >= 0} { return [lindex $others $i] }
    return [lindex $others end]
}
# A move off the plan that gives the win away: another number when one does, else 1.
proc deviate {moves candidates hinted} {
    set others [lsearch -all -inline -not -exact $candidates $hinted]
    set marks [candidate_marks $moves $others]
    foreach c $others mark $marks {
        if {$mark eq "gave_away" && $c != 1} { return $c }
    }
    if {1 in $others} { return 1 }
    return [lindex $others end]
}
# The largest legal number but 1: long games, with whatever marks come.
proc longest {moves candidates} {
    set others [lsearch -all -inline -not -exact $candidates 1]
    if {[llength $others] == 0} { return 1 }
    return [lindex $others end]
}
proc latest {pattern} {
    lindex [lsort -dictionary [g "lsearch -all -inline \[winfo children .\] [list $pattern]"]] end
}
proc name {file} { return "[file rootname $file]-$::language.png" }

# --- 1. The analysis board: every position and mark as the review gives them.
set moves [play_game longest]
check {[llength $moves] > 2} "a game was played: $moves"
set review [tool_review $moves]
# The review window's lines, as the player reads them.
invoke .main.actions.review
set rw [latest .review*]
set lines [split [string trim [g [list $rw.frame.list.text get 1.0 end]]] \n]
check {[llength $lines] == [llength $moves]} "the review has a line a move"
invoke $rw.frame.study.analysis
check {![g [list winfo exists $rw]]} "the review window makes way for the analysis board"
check {[g {winfo exists .main.mode}]} "the analysis board is open"
set colours {kept #2ECC71 gave_away #E74C3C lost #95A5A6}
set pictured 0
for {set k 0} {$k <= [llength $moves]} {incr k} {
    set before [lrange $moves 0 [expr {$k - 1}]]
    check {[played] eq [sorted $before]} "position $k shows the moves played so far"
    if {$k < [llength $moves]} {
        lassign [lindex $review $k] m mark winning
        check {[numbers_styled *Framed*] eq [list $m]} "position $k frames the move played, $m"
        # The review window pads its columns for its fixed-width font; the words are the same.
        check {[squeeze [status_line]] eq [squeeze [lindex $lines $k]]} \
            "position $k: [status_line] / [lindex $lines $k]"
        check {[string tolower [status_colour]] eq [string tolower [dict get $colours $mark]]} \
            "position $k is coloured as its mark, $mark"
        check {[numbers_styled *Hint*] eq ""} "the winning moves are off at first"
        if {!$pictured && $mark eq "gave_away" && $k >= 2} { shot [name analysis-board.png] }
        invoke .main.mode.show_winning
        check {[numbers_styled *Hint*] eq [sorted $winning]} "position $k lights the winning moves $winning"
        if {!$pictured && $mark eq "gave_away" && $k >= 2} {
            shot [name analysis-board-winning.png]
            set pictured 1
        }
        invoke .main.mode.show_winning
    } else {
        check {[numbers_styled *Framed*] eq ""} "the last position frames nothing"
    }
    key Right
}
key End
check {[played] eq [sorted $moves]} "End shows the last position"
key Home
check {[played] eq ""} "Home shows the start"
key Left
check {[played] eq ""} "Left stops at the start"
key Right
key Right
check {[played] eq [sorted [lrange $moves 0 1]]} "Right steps forward"
key Escape
check {![g {winfo exists .main.mode}]} "Escape closes the analysis board"
check {![g {winfo exists .main.grid.board}]} "the finished game's board is gone again, as before"
check {[g {winfo manager .main.actions}] eq "pack"} "the game's buttons are back"

# --- 3. Play on from here: the history window opens the board, the position after three
# moves (the computer opened: the human has the fourth, as in the game it came from).
invoke .main.actions.history
set hw [latest .history*]
invoke $hw.frame.study.analysis
set k [expr {[llength $moves] >= 5 ? 3 : 1}]
for {set j 0} {$j < $k} {incr j} { key Right }
set start [lrange $moves 0 [expr {$k - 1}]]
invoke .main.mode.play_on
check {![g {winfo exists .main.mode}]} "playing on closes the analysis board"
wait_for {[enabled .main.actions.hint]}
check {[played] eq [sorted $start]} "the game played on starts with exactly $start: [played]"
check {[enabled .main.actions.hint]} "the human has the move"
check {![enabled .main.actions.take_back]} "nothing of the new game to take back"
invoke .main.actions.history
set hw [latest .history*]
set history [g [list $hw.frame.list.canvas.moves cget -text]]
check {[string match "*[join $start {, }]*" $history]} "the history names the position: $history"
shot [name play-on-history.png] $hw
g [list destroy $hw]
shot [name play-on.png]
g {set ::answers {yes no}}
invoke .main.actions.resign
wait_for {[enabled .main.actions.new_game]}

# --- 4. The plan, in the next game, which the human opens (a won position): shown, it is the
# tool's; kept, the hint is the partner of the computer's reply; left, a new plan is made.
invoke .main.actions.new_game
wait_for {[enabled .main.actions.hint]}
set moves [played]
invoke .main.study.plan
proc plan_shown {} { regexp -all -inline {\d+} [text_of .main.plan] }
proc check_plan {moves what} {
    lassign [tool_plan $moves] value move pairs
    # A lost position early on a large board chooses its most resisting move within a time, by
    # sampling: two runs may choose differently, and the pairs follow the move chosen.
    if {$value eq "lose" && $::grid > 30} {
        set hinted [numbers_styled *Hint*]
        check {[llength $hinted] == 1 && $hinted in [legal $::grid $moves]} "$what: one legal move lit ($hinted)"
        check {[llength [plan_shown]] % 2 == 0} "$what: the computer's pairs shown: [plan_shown]"
        return [list $value $hinted [plan_shown]]
    }
    check {[numbers_styled *Hint*] eq [list $move]} "$what: the hint is the plan's move $move ([numbers_styled *Hint*])"
    check {[plan_shown] eq $pairs} "$what: the pairs shown are the tool's: [plan_shown] / $pairs"
    return [list $value $move $pairs]
}
lassign [check_plan $moves "the opening"] value move pairs
check {$value eq "win"} "the opening is won"
shot [name plan.png]
set turns 0
while {[enabled .main.actions.resign] && $turns < 2} {
    incr turns
    # The plan's move, then a move off the plan that gives the win away.
    set hinted [numbers_styled *Hint*]
    set m $hinted
    if {$turns == 2} { set m [deviate $moves [legal $grid $moves] $hinted] }
    lappend moves $m
    set before [llength [played]]
    press $m
    wait_for {[llength [played]] > $before + 1 || ![enabled .main.actions.resign]}
    if {![enabled .main.actions.resign]} break
    wait_for {[enabled .main.actions.hint]}
    foreach k [played] { if {$k ni $moves} { lappend moves $k } }
    set reply [lindex $moves end]
    set turn_text [text_of .main.turn]
    if {$m eq $hinted && $reply != 1} {
        set i [lsearch -exact $pairs $reply]
        check {$i >= 0} "the computer's reply $reply is in the plan $pairs"
        set partner [lindex $pairs [expr {$i % 2 == 0 ? $i + 1 : $i - 1}]]
        check {[numbers_styled *Hint*] eq [list $partner]} "after $reply the hint is its partner $partner"
        check {[string match "*$partner*$reply*" $turn_text]} "the sentence names both: $turn_text"
        check {[plan_shown] eq $pairs} "kept, the plan stays: [plan_shown]"
        if {$turns == 1} { shot [name plan-partner.png] }
    } else {
        lassign [check_plan $moves "left at move [llength $moves]"] value move pairs
        if {$value eq "lose"} { shot [name plan-lost.png] }
    }
}
invoke .main.study.plan
check {[g {winfo manager .main.plan}] eq ""} "the plan goes when it is turned off"
set moves [play_out $moves erring]

# --- 2. Learn from the mistakes of that game, where the human opened and left the plan; a
# game that ended before it could (the computer played 1) is followed by more, the second one
# the human's to open, and give away at once.
proc human_mistakes {moves first} {
    global review
    set review [tool_review $moves]
    set tasks {}
    for {set i $first} {$i < [llength $review]} {incr i 2} {
        if {[lindex $review $i 1] eq "gave_away"} { lappend tasks $i }
    }
    return $tasks
}
set tasks [human_mistakes $moves 0]
foreach first {1 0} {
    if {[llength $tasks] > 0} break
    set moves [play_game erring]
    set tasks [human_mistakes $moves $first]
}
check {[llength $tasks] > 0} "the human gave a win away: $moves"
check {[enabled .main.study.learn]} "learning is offered at the end of the game"
# Opens the exercise and answers the tasks before task t with a winning move each.
proc learn_to {t} {
    global tasks review
    if {[g {winfo exists .main.mode}]} { invoke .main.mode.close }
    invoke .main.study.learn
    for {set j 0} {$j < $t} {incr j} {
        press [lindex [lindex $review [lindex $tasks $j]] 2 0]
        invoke .main.mode.next
    }
}
set good [string tolower #2ECC71]
set bad [string tolower #E74C3C]
set all_tasks [expr {$grid == 20 ? [llength $tasks] : 1}]
for {set t 0} {$t < $all_tasks} {incr t} {
    set i [lindex $tasks $t]
    set position [lrange $moves 0 [expr {$i - 1}]]
    set winning [lindex [lindex $review $i] 2]
    set losing {}
    foreach m [legal $grid $position] { if {$m ni $winning} { lappend losing $m } }
    learn_to $t
    check {[played] eq [sorted $position]} "task $t asks the position before move [expr {$i + 1}]"
    check {[numbers_styled *Hint*] eq ""} "task $t does not show the answer"
    check {![enabled .main.mode.next]} "task $t must be answered before the next"
    if {$t == 0} { shot [name learn-ask.png] }
    # Every winning move is accepted...
    foreach w $winning {
        learn_to $t
        press $w
        check {[string match "\u2713*" [status_line]] && [string tolower [status_colour]] eq $good} \
            "task $t accepts $w: [status_line]"
        check {[enabled .main.mode.next]} "found, on to the next"
        if {$t == 0 && $w eq [lindex $winning 0]} { shot [name learn-found.png] }
    }
    # ... and every other refused, two in a session, the third try being a winning one.
    for {set j 0} {$j < [llength $losing]} {incr j 2} {
        learn_to $t
        foreach l [lrange $losing $j [expr {$j + 1}]] {
            press $l
            check {[string match "\u2717*$l*" [status_line]] && [string tolower [status_colour]] eq $bad} \
                "task $t refuses $l: [status_line]"
            check {[numbers_styled *Hint*] eq ""} "refused, the answer is still hidden"
            check {![enabled .main.mode.next]} "refused, try again"
            if {$t == 0 && $j == 0} { shot [name learn-not-this-one.png] }
        }
    }
    # Three moves that do not win show the winning moves.
    if {[llength $losing] > 0} {
        learn_to $t
        foreach _ {1 2 3} { press [lindex $losing 0] }
        check {[numbers_styled *Hint*] eq [sorted $winning]} "after three tries the winning moves $winning are shown"
        check {[enabled .main.mode.next]} "shown, on to the next"
        if {$t == 0} { shot [name learn-answer.png] }
    }
}
# The summary: all found but the first, whose answer was shown when it could be.
if {[llength $tasks] == 0} {
    puts "board $grid: $passed passed, $failed failed"
    exit 1
}
learn_to 0
set first_losing {}
foreach m [legal $grid [lrange $moves 0 [expr {[lindex $tasks 0] - 1}]]] {
    if {$m ni [lindex [lindex $review [lindex $tasks 0]] 2]} { lappend first_losing $m }
}
set found 0
foreach i $tasks {
    if {$i == [lindex $tasks 0] && [llength $first_losing] > 0} {
        foreach _ {1 2 3} { press [lindex $first_losing 0] }
    } else {
        press [lindex [lindex $review $i] 2 0]
        incr found
    }
    invoke .main.mode.next
}
set summary [status_line]
check {[regexp "$found\\D+[llength $tasks]" $summary]} "the summary counts $found of [llength $tasks]: $summary"
shot [name learn-summary.png]
invoke .main.mode.close
check {![g {winfo exists .main.mode}]} "learning closes"

check {[g {set ::bgerrors}] eq ""} "no background error: [g {set ::bgerrors}]"
puts "board $grid: $passed passed, $failed failed"
exit [expr {$failed > 0}]
