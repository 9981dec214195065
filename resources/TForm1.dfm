object Form1: TForm1
  Left = 219
  Top = 99
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'Brindlow'
  ClientHeight = 176
  ClientWidth = 288
  Font.Height = -18
  Font.Name = 'System'
  FormStyle = fsStayOnTop
  WindowState = wsMinimized
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  PixelsPerInch = 120
  TextHeight = 20
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 288
    Height = 126
    BevelInner = bvLowered
    BevelOuter = bvNone
    object Win95Gauge1: TW95Meter
      Left = 25
      Top = 50
      Width = 230
      Height = 21
      SegmentWidth = 6
      Percent = 100
    end
    object Label1: TLabel
      Left = 25
      Top = 30
      Width = 41
      Height = 16
      Alignment = taCenter
      Caption = 'Label1'
      Color = clYellow
      Font.Color = clBlack
      Font.Height = -15
      Font.Name = 'MS Sans Serif'
      Transparent = True
    end
    object Label2: TLabel
      Left = 50
      Top = 10
      Width = 175
      Height = 16
      Alignment = taCenter
      Caption = 'disk space used by swap file:'
      Font.Color = clBlack
      Font.Height = -15
      Font.Name = 'MS Sans Serif'
    end
    object Label6: TLabel
      Left = 240
      Top = 75
      Width = 24
      Height = 16
      Caption = '20.0'
      Font.Color = clBlack
      Font.Height = -15
      Font.Name = 'MS Sans Serif'
    end
    object Label4: TLabel
      Left = 16
      Top = 75
      Width = 17
      Height = 16
      Caption = '0.0'
      Font.Color = clBlack
      Font.Height = -15
      Font.Name = 'MS Sans Serif'
    end
    object Label5: TLabel
      Left = 125
      Top = 75
      Width = 24
      Height = 16
      Caption = '10.0'
      Font.Color = clBlack
      Font.Height = -15
      Font.Name = 'MS Sans Serif'
    end
    object Label3: TLabel
      Left = 25
      Top = 90
      Width = 230
      Height = 16
      Alignment = taCenter
      AutoSize = False
      Caption = 'available disk space / MB'
      Color = clYellow
      Font.Color = clBlack
      Font.Height = -15
      Font.Name = 'MS Sans Serif'
      Transparent = True
    end
  end
  object BitBtn1: TBitBtn
    Left = 115
    Top = 135
    Width = 70
    Height = 31
    Caption = '&Hide'
    Default = True
    ModalResult = 1
    OnClick = BitBtn1Click
    NumGlyphs = 2
  end
  object Panel2: TPanel
    Left = 60
    Top = 135
    Width = 26
    Height = 31
    Caption = 'initializing Brindlow ...'
  end
  object Timer1: TTimer
    Enabled = False
    OnTimer = Timer1Timer
  end
  object TrayIcon1: TTrayIcon
    Enabled = False
    OnClick = TrayIcon1Click
    OnDblClick = TrayIcon1DblClick
  end
  object PopupMenu1: TPopupMenu
    AutoPopup = False
    object showinfo1: TMenuItem
      Caption = '&show info...'
      OnClick = showinfo1Click
    end
    object configure1: TMenuItem
      Caption = '&properties...'
      OnClick = configure1Click
    end
    object N2: TMenuItem
      Caption = '-'
    end
    object About1: TMenuItem
      Caption = '&About...'
      OnClick = About1Click
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object Exit1: TMenuItem
      Caption = 'E&xit'
      OnClick = Exit1Click
    end
  end
end
